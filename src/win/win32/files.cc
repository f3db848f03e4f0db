// The file calls are kernel32's. A copy keeps the mend of the emulation: it never leaves a half-written
// target (temporary beside it, flushed, then moved over it in one step), sweeps the temporaries of a
// copier that was killed, and refuses to copy a file onto itself.
#include "win/files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "win/hex.h"
#include "win/paths.h"
#include "win/win32/temporary_files.h"
#include "win/win32/trusted_accounts.h"

// The Windows headers come last, <windows.h> first among them, then the undef header (see
// undef_windows.h).
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace win {
namespace {

bool FailWith(::DWORD error) {
  ::SetLastError(error);
  return false;
}

// Closes a handle when it goes out of scope, keeping the last error as it was.
class Handle {
 public:
  explicit Handle(::HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  ::HANDLE get() const { return h_; }
  // Hands the handle over to the caller, who closes it.
  ::HANDLE Release() {
    ::HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }
  bool Close() {
    if (!Valid()) return true;
    ::DWORD saved = ::GetLastError();
    bool ok = ::CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    if (ok) ::SetLastError(saved);
    return ok;
  }

 private:
  ::HANDLE h_;
};

// Opens a file or folder without reading it, for its identity.
::HANDLE OpenForIdentity(const std::string& path) {
  return ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool Identity(::HANDLE h, ::BY_HANDLE_FILE_INFORMATION& info) {
  return ::GetFileInformationByHandle(h, &info) != 0;
}

bool SameIdentity(const ::BY_HANDLE_FILE_INFORMATION& a, const ::BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The wide, "\\?\"-prefixed full form of a path: the temporary copy's name is longer than its target's,
// and must not fail where a copy to the target itself would not (the ANSI calls stop at MAX_PATH).
std::wstring LongPath(const std::string& path) {
  int n = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n);
  wide.resize(wide.size() - 1);
  ::DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  full.resize(size);
  if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return full;
  // A network path's long form is "\\?\UNC\server\share\...".
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

using Seen = std::function<void(std::string_view)>;
using Accept = std::function<bool()>;

// 64 KB at a time: the buffer stays in the processor's cache between the read, whoever sees the bytes,
// and the write. Under Wine on a busy machine a 1 MB buffer made the copy of a large file up to twice as
// slow.
bool CopyBytes(::HANDLE in, ::HANDLE out, const Seen* seen) {
  static thread_local std::vector<char> buffer(std::size_t{64} << 10);
  for (;;) {
    ::DWORD got = 0;
    if (!::ReadFile(in, buffer.data(), static_cast<::DWORD>(buffer.size()), &got, nullptr)) return false;
    if (got == 0) return true;
    if (seen) (*seen)(std::string_view(buffer.data(), got));
    for (::DWORD done = 0; done < got;) {
      ::DWORD written = 0;
      if (!::WriteFile(out, buffer.data() + done, got - done, &written, nullptr)) return false;
      done += written;
    }
  }
}

// A temporary file is hidden while it is written, so that one a killed copier left is not shown among
// the person's files (the next copy to that folder sweeps it).
::HANDLE CreateHiddenTemporary(const std::wstring& temp) {
  return ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
}

// What the temporary becomes once whole: a file of normal attributes, as the copy's target is.
bool Unhide(::HANDLE file) {
  ::FILE_BASIC_INFO info = {};
  info.FileAttributes = FILE_ATTRIBUTE_NORMAL;  // zero times: left as they are
  return ::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != 0;
}

// Writes what is left of `in` to a temporary file beside `target`, flushes it and moves it to `target`
// (over it unless `no_replace`), handing the bytes to `seen` when given and asking `accept`, when given,
// before the move. On failure the temporary file is gone and `target` is as it was.
bool CopyOpenFile(::HANDLE in, const std::string& target, bool no_replace, const Seen* seen,
                  const Accept* accept) {
  const std::wstring long_target = LongPath(target);
  win32::RemoveAbandonedTemporaries(long_target);
  const std::wstring temp = win32::TemporaryPathBeside(long_target);
  Handle out(CreateHiddenTemporary(temp));
  if (!out.Valid()) return false;
  ::FILETIME created, accessed, written;
  bool ok = CopyBytes(in, out.get(), seen) && ::GetFileTime(in, &created, &accessed, &written) &&
            ::SetFileTime(out.get(), nullptr, nullptr, &written) &&  // Windows keeps the last-write time
            ::FlushFileBuffers(out.get()) && Unhide(out.get());
  ::DWORD error = ::GetLastError();
  if (!out.Close() && ok) {
    ok = false;
    error = ::GetLastError();
  }
  if (ok && accept && !(*accept)()) {
    ok = false;
    error = ERROR_DATA_CHECKSUM_ERROR;
  }
  if (ok) {
    ::DWORD flags = MOVEFILE_WRITE_THROUGH | (no_replace ? 0 : MOVEFILE_REPLACE_EXISTING);
    ok = ::MoveFileExW(temp.c_str(), long_target.c_str(), flags) != 0;
    error = ::GetLastError();
  }
  if (!ok) {
    ::DeleteFileW(temp.c_str());
    ::SetLastError(error);
  }
  return ok;
}

}  // namespace

bool CreateDirectoryA(const std::string& path, const void* security_attributes) {
  if (security_attributes) return FailWith(ERROR_INVALID_PARAMETER);
  if (::CreateDirectoryA(path.c_str(), nullptr)) return true;
  // What is missing is always a folder of the path, as Windows says for a drive that is not there;
  // Wine says "file not found" for it.
  return FailWith(::GetLastError() == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : ::GetLastError());
}

bool CreateProtectedDirectoryA(const std::string& path) {
  // Protected ("P": nothing inherited), inherited by what is made inside ("OICI"): SYSTEM and the
  // Administrators full control, Users read and execute (0x1200a9), as the system's program folder.
  ::PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(
          "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)", SDDL_REVISION_1, &descriptor,
          nullptr))
    return false;
  ::SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const bool made = ::CreateDirectoryA(path.c_str(), &attributes) != 0;
  const ::DWORD error = ::GetLastError();
  ::LocalFree(descriptor);
  if (made) return true;
  return FailWith(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
}

bool DeleteFileA(const std::string& path) { return ::DeleteFileA(path.c_str()) != 0; }

namespace {

bool CopyWatched(const std::string& existing, const std::string& target, bool fail_if_exists,
                 const Seen* seen, const Accept* accept = nullptr) {
  ::DWORD source_attributes = ::GetFileAttributesA(existing.c_str());
  if (source_attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (source_attributes & FILE_ATTRIBUTE_DIRECTORY) return FailWith(ERROR_ACCESS_DENIED);
  Handle in(::CreateFileA(existing.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in.Valid()) return false;
  ::BY_HANDLE_FILE_INFORMATION source;
  if (!Identity(in.get(), source)) return false;
  ::DWORD target_attributes = ::GetFileAttributesA(target.c_str());
  if (target_attributes != INVALID_FILE_ATTRIBUTES) {
    // The same file under another name (case, a hard link, a short name) would be emptied by a copy
    // onto it: refuse, as Windows refuses to open a file twice for this.
    Handle other(OpenForIdentity(target));
    ::BY_HANDLE_FILE_INFORMATION info;
    if (other.Valid() && Identity(other.get(), info) && SameIdentity(info, source))
      return FailWith(ERROR_SHARING_VIOLATION);
    if (fail_if_exists) return FailWith(ERROR_FILE_EXISTS);
    if (target_attributes & FILE_ATTRIBUTE_DIRECTORY) return FailWith(ERROR_ACCESS_DENIED);
  }
  if (!CopyOpenFile(in.get(), target, fail_if_exists, seen, accept)) {
    ::DWORD error = ::GetLastError();
    return FailWith(error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error);
  }
  return true;
}

}  // namespace

bool CopyFileA(const std::string& existing, const std::string& target, bool fail_if_exists) {
  return CopyWatched(existing, target, fail_if_exists, nullptr);
}

bool CopyFileA(const std::string& existing, const std::string& target, bool fail_if_exists,
               const std::function<void(std::string_view)>& seen) {
  return CopyWatched(existing, target, fail_if_exists, &seen);
}

bool CopyFileA(const std::string& existing, const std::string& target, bool fail_if_exists,
               const std::function<void(std::string_view)>& seen, const std::function<bool()>& accept) {
  return CopyWatched(existing, target, fail_if_exists, &seen, &accept);
}

bool MoveFileA(const std::string& existing, const std::string& target) {
  return ::MoveFileA(existing.c_str(), target.c_str()) != 0;
}

UINT GetWindowsDirectoryA(char* buffer, UINT size) { return ::GetWindowsDirectoryA(buffer, size); }

std::string WindowsDirectory() {
  std::string folder(MAX_PATH, '\0');
  for (;;) {
    ::UINT n = ::GetWindowsDirectoryA(folder.data(), static_cast<::UINT>(folder.size()));
    if (n < folder.size()) {
      folder.resize(n);
      return folder;
    }
    folder.resize(n);
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  Handle first(OpenForIdentity(a));
  if (!first.Valid()) return false;
  Handle second(OpenForIdentity(b));
  if (!second.Valid()) return false;
  ::BY_HANDLE_FILE_INFORMATION info_a, info_b;
  return Identity(first.get(), info_a) && Identity(second.get(), info_b) && SameIdentity(info_a, info_b);
}

DWORD GetFileAttributesA(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

bool FileSize(const std::string& path, std::uint64_t& size) {
  ::WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FailWith(ERROR_ACCESS_DENIED);
  size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return true;
}

bool ListDirectory(const std::string& path, std::vector<FindData>& entries) {
  ::DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FailWith(ERROR_DIRECTORY);
  std::string pattern = path;
  if (!pattern.empty() && !EndsWithSeparator(pattern) && pattern.back() != ':') pattern += '\\';
  ::WIN32_FIND_DATAA found;
  ::HANDLE find = ::FindFirstFileA((pattern + "*").c_str(), &found);
  entries.clear();
  if (find == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty root
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    entries.push_back({name, found.dwFileAttributes});
  } while (::FindNextFileA(find, &found));
  ::DWORD error = ::GetLastError();
  ::FindClose(find);
  return error == ERROR_NO_MORE_FILES || FailWith(error);
}

bool FileReadable(const std::string& path) {
  ::HANDLE h =
      ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

bool ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& take) {
  Handle in(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in.Valid()) return false;
  static thread_local std::vector<char> buffer(std::size_t{64} << 10);
  for (;;) {
    ::DWORD got = 0;
    if (!::ReadFile(in.get(), buffer.data(), static_cast<::DWORD>(buffer.size()), &got, nullptr))
      return false;
    if (got == 0) return true;
    take(std::string_view(buffer.data(), got));
  }
}

bool ReadFileUpTo(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  Handle in(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in.Valid()) return false;
  if (::GetFileType(in.get()) != FILE_TYPE_DISK) return FailWith(ERROR_ACCESS_DENIED);
  char piece[4096];
  for (;;) {
    ::DWORD got = 0;
    const auto want = static_cast<::DWORD>(std::min(sizeof piece, limit + 1 - bytes.size()));
    if (!::ReadFile(in.get(), piece, want, &got, nullptr)) return false;
    if (got == 0) return true;
    bytes.append(piece, got);
    if (bytes.size() > limit) return FailWith(ERROR_FILE_TOO_LARGE);
  }
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::wstring target = LongPath(path);
  win32::RemoveAbandonedTemporaries(target);
  const std::wstring temp = win32::TemporaryPathBeside(target);
  Handle out(CreateHiddenTemporary(temp));
  if (!out.Valid()) return false;
  bool ok = true;
  for (std::string_view rest = bytes; ok && !rest.empty();) {
    ::DWORD written = 0;
    const auto piece = static_cast<::DWORD>(std::min<std::size_t>(rest.size(), std::size_t{1} << 20));
    ok = ::WriteFile(out.get(), rest.data(), piece, &written, nullptr) != 0;
    rest.remove_prefix(written);
  }
  ok = ok && ::FlushFileBuffers(out.get()) && Unhide(out.get());
  ::DWORD error = ::GetLastError();
  if (!out.Close() && ok) {
    ok = false;
    error = ::GetLastError();
  }
  if (ok) {
    ok = ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    error = ::GetLastError();
  }
  if (!ok) {
    ::DeleteFileW(temp.c_str());
    ::SetLastError(error);
  }
  return ok;
}

// ---- HeldFolder
// The folder is opened without FILE_SHARE_DELETE, so that while it is held nobody renames or deletes it
// (and Windows renames no folder above one with open handles); a reparse point there (a junction, a
// symbolic link) is refused, by its attributes before the open and by the open handle's after it. The
// files in it are reached by their path below the held folder, and a link at such a name is refused
// or, for a delete, deleted itself. (Wine shows a Unix link to a folder as a reparse point; a Unix link
// to a file it follows for every caller, and only the file's number of names tells.)

namespace {

std::wstring WidePath(const std::string& path) {
  int n = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n);
  wide.resize(wide.size() - 1);
  return wide;
}

bool IsReparsePoint(::DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder + (EndsWithSeparator(folder) ? "" : "\\") + name;
}

// True when the owner of the open `h` is one the installation's folders may have.
bool OwnedByTrusted(::HANDLE h) {
  ::PSID owner = nullptr;
  ::PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
    return false;
  const bool trusted = win32::TrustedAccount(owner);
  ::LocalFree(descriptor);
  return trusted;
}

}  // namespace

bool HeldFolder::Open(const std::string& path, bool checked) {
  Close();
  const std::wstring wide = WidePath(path);
  const ::DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FailWith(ERROR_DIRECTORY);
  if (checked && IsReparsePoint(attributes)) return FailWith(ERROR_CANT_ACCESS_FILE);
  Handle folder(::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | READ_CONTROL,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder.Valid()) return false;
  ::BY_HANDLE_FILE_INFORMATION info;
  if (!Identity(folder.get(), info)) return false;
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return FailWith(ERROR_DIRECTORY);
  if (checked) {
    if (IsReparsePoint(info.dwFileAttributes)) return FailWith(ERROR_CANT_ACCESS_FILE);
    if (!OwnedByTrusted(folder.get())) return FailWith(ERROR_ACCESS_DENIED);
    // Looked at again now that it is held: the name may have been swapped between the two looks.
    if (IsReparsePoint(::GetFileAttributesW(wide.c_str()))) return FailWith(ERROR_CANT_ACCESS_FILE);
  }
  handle_ = reinterpret_cast<std::intptr_t>(folder.Release());
  path_ = path;
  return true;
}

void HeldFolder::Close() {
  if (handle_ < 0) return;
  ::CloseHandle(reinterpret_cast<::HANDLE>(handle_));
  handle_ = -1;
  path_.clear();
}

bool HeldFolder::DeleteFileIn(const std::string& name) {
  if (handle_ < 0) return FailWith(ERROR_INVALID_HANDLE);
  // DeleteFileW removes a link at the name itself, never what it points to.
  const std::wstring path = LongPath(InFolder(path_, name));
  const ::DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      !IsReparsePoint(attributes))
    return FailWith(ERROR_ACCESS_DENIED);
  if (IsReparsePoint(attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return ::RemoveDirectoryW(path.c_str()) != 0;  // a junction or folder link: the link goes, not its target
  return ::DeleteFileW(path.c_str()) != 0;
}

bool CopyFileBetween(HeldFolder& from, const std::string& name, HeldFolder& to,
                     const std::string& target_name, const std::function<void(std::string_view)>& seen,
                     const std::function<bool()>& accept) {
  if (from.handle_ < 0 || to.handle_ < 0) return FailWith(ERROR_INVALID_HANDLE);
  const std::wstring source_path = LongPath(InFolder(from.path_, name));
  const ::DWORD attributes = ::GetFileAttributesW(source_path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (IsReparsePoint(attributes)) return FailWith(ERROR_CANT_ACCESS_FILE);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FailWith(ERROR_ACCESS_DENIED);
  Handle in(::CreateFileW(source_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!in.Valid()) return false;
  ::BY_HANDLE_FILE_INFORMATION source;
  if (!Identity(in.get(), source)) return false;
  // A link opened as itself, or a file with a second name: the bytes are another file's.
  if (IsReparsePoint(source.dwFileAttributes) || source.nNumberOfLinks > 1)
    return FailWith(ERROR_CANT_ACCESS_FILE);
  if (source.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FailWith(ERROR_ACCESS_DENIED);
  const std::string target = InFolder(to.path_, target_name);
  const ::DWORD target_attributes = ::GetFileAttributesW(LongPath(target).c_str());
  if (target_attributes != INVALID_FILE_ATTRIBUTES) {
    Handle other(OpenForIdentity(target));
    ::BY_HANDLE_FILE_INFORMATION info;
    if (other.Valid() && Identity(other.get(), info) && SameIdentity(info, source))
      return FailWith(ERROR_SHARING_VIOLATION);
    if ((target_attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsReparsePoint(target_attributes))
      return FailWith(ERROR_ACCESS_DENIED);
  }
  // The temporary is made new (never through a name someone put there) and moved over the target's
  // name, which replaces a link there rather than writing through it.
  return CopyOpenFile(in.get(), target, false, &seen, accept ? &accept : nullptr);
}

// ---- FolderLock
// The hold is a named semaphore of count one, named after the folder's identity (volume serial number
// and file index), so every name of the folder meets the same one. Nothing is written into the folder,
// which may be read-only. The system destroys the semaphore with its last handle, so a holder that dies
// leaves it free; and unlike a mutex a second hold in the same thread or process is refused too.
// Only SYSTEM and the Administrators may open it, and they own it. Any program of the session may create
// a name in the session's namespace first, though: a semaphore found there with another owner is no
// installer's hold, and is not taken for one (every run would report the folder busy). The hold is then
// taken under the same name in the global namespace, where only administrators and services may create
// objects, so that two installers still take turns.

namespace {

constexpr char kLockSecurity[] = "O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)";

bool OwnedByAdministrators(::HANDLE object) {
  ::PSID owner = nullptr;
  ::PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const bool ours = owner && (::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                              ::IsWellKnownSid(owner, WinLocalSystemSid));
  ::LocalFree(descriptor);
  return ours;
}

// The semaphore `name`, made with the lock's rights or found made by another installer; null with
// ERROR_INVALID_OWNER when one of another owner holds the name (ERROR_ACCESS_DENIED when it may not even
// be opened).
::HANDLE OpenLock(const std::string& name) {
  ::PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(kLockSecurity, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
    return nullptr;
  ::SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  ::HANDLE semaphore = ::CreateSemaphoreA(&attributes, 1, 1, name.c_str());
  const ::DWORD error = ::GetLastError();
  ::LocalFree(descriptor);
  if (semaphore && error == ERROR_ALREADY_EXISTS && !OwnedByAdministrators(semaphore)) {
    ::CloseHandle(semaphore);
    ::SetLastError(ERROR_INVALID_OWNER);
    return nullptr;
  }
  ::SetLastError(error);
  return semaphore;
}

}  // namespace

bool FolderLock::TryAcquire(const std::string& folder) {
  Release();
  ::DWORD attributes = ::GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::SetLastError(ERROR_DIRECTORY);
    return false;
  }
  ::HANDLE h = ::CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::BY_HANDLE_FILE_INFORMATION info;
  bool known = ::GetFileInformationByHandle(h, &info) != 0;
  ::DWORD error = ::GetLastError();
  ::CloseHandle(h);
  if (!known) {
    ::SetLastError(error);
    return false;
  }
  std::string name = "setup-folder-lock-" + Hex(info.dwVolumeSerialNumber, 8) + "-" +
                     Hex(info.nFileIndexHigh, 8) + Hex(info.nFileIndexLow, 8);
  ::HANDLE semaphore = OpenLock("Local\\" + name);
  if (!semaphore && (::GetLastError() == ERROR_INVALID_OWNER || ::GetLastError() == ERROR_ACCESS_DENIED))
    semaphore = OpenLock("Global\\" + name);
  if (!semaphore) return false;
  if (::WaitForSingleObject(semaphore, 0) != WAIT_OBJECT_0) {
    ::CloseHandle(semaphore);
    ::SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(semaphore);
  return true;
}

void FolderLock::Release() {
  if (handle_ < 0) return;
  ::HANDLE semaphore = reinterpret_cast<::HANDLE>(handle_);
  ::ReleaseSemaphore(semaphore, 1, nullptr);
  ::CloseHandle(semaphore);
  handle_ = -1;
}

}  // namespace win
