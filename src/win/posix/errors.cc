#include "win/posix/errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "win/posix/host_io.h"
#include "win/winsock.h"

namespace win::posix {
namespace {

// Windows codes the public header does not list, because nothing outside this table needs to name them.
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr UINT kWinExecOutOfResources = 0;

// What stands in a column for an errno that call family never reports: the family's default applies.
constexpr DWORD kNoFileError = 0xFFFFFFFF;
constexpr int kNoSocketError = -1;

struct ErrnoMapping {
  int error;
  DWORD windows;  // what the file, registry and process calls report
  int wsa;        // what the Windows Sockets calls report
};

// The one table from host errno values to Windows codes: the system's error codes, and the Windows
// Sockets codes of the same failures.
constexpr ErrnoMapping kErrnoTable[] = {
    {0, ERROR_SUCCESS, 0},
    {ENOENT, ERROR_FILE_NOT_FOUND, kNoSocketError},
    {ENOTDIR, ERROR_PATH_NOT_FOUND, kNoSocketError},
    {ELOOP, ERROR_PATH_NOT_FOUND, kNoSocketError},
    {EACCES, ERROR_ACCESS_DENIED, WSAEACCES},
    {EPERM, ERROR_ACCESS_DENIED, WSAEACCES},
    {EISDIR, ERROR_ACCESS_DENIED, kNoSocketError},
    {EROFS, ERROR_WRITE_PROTECT, kNoSocketError},
    {EEXIST, ERROR_ALREADY_EXISTS, kNoSocketError},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY, kNoSocketError},
    {ENOSPC, ERROR_DISK_FULL, kNoSocketError},
    {EFBIG, ERROR_DISK_FULL, kNoSocketError},
    {EDQUOT, ERROR_DISK_FULL, kNoSocketError},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE, kNoSocketError},
    {EXDEV, ERROR_NOT_SAME_DEVICE, kNoSocketError},
    {EBUSY, ERROR_SHARING_VIOLATION, kNoSocketError},
    {ETXTBSY, ERROR_SHARING_VIOLATION, kNoSocketError},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY, WSAENOBUFS},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES, WSAEMFILE},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES, WSAEMFILE},
    {EBADF, ERROR_INVALID_HANDLE, WSAENOTSOCK},
    {EINVAL, ERROR_INVALID_PARAMETER, WSAEINVAL},
    {ENOEXEC, ERROR_BAD_FORMAT, kNoSocketError},
    {ELIBBAD, ERROR_BAD_FORMAT, kNoSocketError},
    {ENODEV, ERROR_NOT_READY, kNoSocketError},
    {ENXIO, ERROR_NOT_READY, kNoSocketError},
    {ENOMEDIUM, ERROR_NOT_READY, kNoSocketError},
    {EIO, ERROR_GEN_FAILURE, kNoSocketError},
    {ENOSYS, ERROR_INVALID_FUNCTION, kNoSocketError},
    {EOPNOTSUPP, ERROR_INVALID_FUNCTION, kNoSocketError},
    // Failures only sockets report.
    {EINTR, kNoFileError, WSAEINTR},
    {ENOTSOCK, kNoFileError, WSAENOTSOCK},
    {EFAULT, kNoFileError, WSAEFAULT},
    {EAGAIN, kNoFileError, WSAEWOULDBLOCK},
    {EINPROGRESS, kNoFileError, WSAEWOULDBLOCK},  // a non-blocking connect under way reports this on Windows
    {EALREADY, kNoFileError, WSAEALREADY},
    {EAFNOSUPPORT, kNoFileError, WSAEAFNOSUPPORT},
    {EADDRINUSE, kNoFileError, WSAEADDRINUSE},
    {EADDRNOTAVAIL, kNoFileError, WSAEADDRNOTAVAIL},
    {ENETDOWN, kNoFileError, WSAENETDOWN},
    {ENETUNREACH, kNoFileError, WSAENETUNREACH},
    {ECONNABORTED, kNoFileError, WSAECONNABORTED},
    {ECONNRESET, kNoFileError, WSAECONNRESET},
    // Sending on a connection the peer has reset: Windows reports the reset, not a broken pipe.
    {EPIPE, kNoFileError, WSAECONNRESET},
    {ENOBUFS, kNoFileError, WSAENOBUFS},
    {EISCONN, kNoFileError, WSAEISCONN},
    {ENOTCONN, kNoFileError, WSAENOTCONN},
    {ESHUTDOWN, kNoFileError, WSAESHUTDOWN},
    {ETIMEDOUT, kNoFileError, WSAETIMEDOUT},
    {ECONNREFUSED, kNoFileError, WSAECONNREFUSED},
    {EHOSTUNREACH, kNoFileError, WSAEHOSTUNREACH},
    {EHOSTDOWN, kNoFileError, WSAEHOSTUNREACH},
};

DWORD FromTable(int error) {
  for (const auto& mapping : kErrnoTable)
    if (mapping.error == error && mapping.windows != kNoFileError) return mapping.windows;
  return ERROR_GEN_FAILURE;
}

}  // namespace

DWORD WindowsErrorFromErrno(int error, HostCall call) {
  const DWORD code = FromTable(error);
  switch (call) {
    case HostCall::kAny:
      return code;
    case HostCall::kMakeName:
      // The host says "no such file" for the folder the new name goes in; Windows names the path.
      return error == ENOENT ? ERROR_PATH_NOT_FOUND : error == ENOTEMPTY ? ERROR_ALREADY_EXISTS : code;
    case HostCall::kCopyFile:
      // CopyFileA told not to replace answers "the file exists", not "already exists"; a missing
      // target folder is a missing path.
      return error == EEXIST ? ERROR_FILE_EXISTS : error == ENOENT ? ERROR_PATH_NOT_FOUND : code;
    case HostCall::kOpenFolder:
      // A file where a folder was asked for is "not a directory"; a lock another process holds is a
      // sharing violation.
      return error == ENOTDIR ? ERROR_DIRECTORY : error == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : code;
    case HostCall::kRegistryRead:
      // The registry reports a hive it cannot read as access denied or "cannot read", nothing else.
      return code == ERROR_ACCESS_DENIED ? code : ERROR_CANTREAD;
    case HostCall::kRegistryWrite:
      // The registry's own few codes: a hive the process may not write is access denied whatever the
      // reason (a read-only file system too), a full disk is a full disk, a missing folder a missing
      // path; anything else "cannot write".
      if (code == ERROR_WRITE_PROTECT || code == ERROR_ACCESS_DENIED) return ERROR_ACCESS_DENIED;
      if (code == ERROR_DISK_FULL) return code;
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return ERROR_PATH_NOT_FOUND;
      return ERROR_CANTWRITE;
    case HostCall::kStartProgram:
      // WinExec answers only "not found", "path not found", "access denied", "bad format", and 0 for
      // out of memory or resources.
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_ACCESS_DENIED ||
          code == ERROR_BAD_FORMAT)
        return code;
      return kWinExecOutOfResources;
  }
  return code;
}

int WsaErrorFromErrno(int error) {
  for (const auto& mapping : kErrnoTable)
    if (mapping.error == error && mapping.wsa != kNoSocketError) return mapping.wsa;
  return WSAEINVAL;
}

bool Fail(int error, HostCall call) {
  SetLastError(WindowsErrorFromErrno(error, call));
  return false;
}

bool FailWith(DWORD code) {
  SetLastError(code);
  return false;
}

DWORD MissingPathError(const std::string& host_path) {
  struct stat st;
  const std::string folder = FolderOf(host_path);
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD PathError(int error, const std::string& host_path) {
  return error == ENOENT ? MissingPathError(host_path) : WindowsErrorFromErrno(error);
}

bool FailOnPath(int error, const std::string& host_path) { return FailWith(PathError(error, host_path)); }

}  // namespace win::posix
