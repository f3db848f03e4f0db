// The one table from host errno values to Windows error codes (the system's, and the Windows Sockets
// codes), for every POSIX implementation of the layer, with the few calls whose Windows counterpart answers
// some failures with a code of its own beside it, and the rule for which "not found" a missing path is. No
// blocking beyond a stat.
#pragma once

#include <string>

#include "win/types.h"

namespace win::posix {

// The calls that answer some host failures differently from the table (errors.cc says which and why).
enum class HostCall {
  kAny,            // the table as it is
  kMakeName,       // CreateDirectoryA, MoveFileA: a new name in a folder
  kCopyFile,       // CopyFileA writing its target
  kOpenFolder,     // FolderLock opening and locking a folder
  kRegistryRead,   // the registry reading a hive file
  kRegistryWrite,  // the registry changing a hive file
  kStartProgram,   // WinExec starting a program
};

// The Windows error code Windows reports for the failure the host reports as `error` in `call`.
DWORD WindowsErrorFromErrno(int error, HostCall call = HostCall::kAny);

// The Windows Sockets code for the failure the host reports as `error` (0 for 0; WSAEINVAL for one
// sockets have no code of their own for).
int WsaErrorFromErrno(int error);

// SetLastError(WindowsErrorFromErrno(error, call)); returns false so that callers can `return Fail(errno)`.
bool Fail(int error, HostCall call = HostCall::kAny);
// SetLastError(code); returns false.
bool FailWith(DWORD code);

// What Windows says about a host path that does not exist: ERROR_FILE_NOT_FOUND when its folder exists,
// ERROR_PATH_NOT_FOUND when the folder is missing too.
DWORD MissingPathError(const std::string& host_path);

// The Windows error for a failed call on the existing-or-not `host_path`: a missing path as
// MissingPathError says, anything else as the table says.
DWORD PathError(int error, const std::string& host_path);
// SetLastError(PathError(error, host_path)); returns false.
bool FailOnPath(int error, const std::string& host_path);

}  // namespace win::posix
