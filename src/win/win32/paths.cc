// Paths, the current directory and the drives are the system's. GetFullPathName keeps the contract's
// stricter form: names with characters Windows forbids and device paths are refused, the drive letter is
// upper-case and there is no trailing backslash but at a root ("C:\", "\\server\share\"). Paths are walked by
// the characters of the system's code page: the trail byte of a two-byte character may be the code of a
// backslash or of "|".
#include "win/paths.h"

#include <algorithm>

#include "win/codepage.h"

#include "win/win32/windows_api.h"

namespace win {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool FailWith(::DWORD error) {
  ::SetLastError(error);
  return false;
}

}  // namespace

bool GetFullPathName(const std::string& path, std::string& full) {
  if (path.empty()) return FailWith(ERROR_INVALID_NAME);
  const bool network = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  if (network && RootLength(path) == 0) return FailWith(ERROR_INVALID_NAME);
  const bool has_drive = path.size() >= 2 && path[1] == ':' &&
                         ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
  if (FindForbiddenInName(path, has_drive || network ? 2 : 0) != std::string::npos)
    return FailWith(ERROR_INVALID_NAME);
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    ::DWORD n = ::GetFullPathNameA(path.c_str(), static_cast<::DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0) return false;
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(n);
  }
  // A device name ("\\.\COM1" for "COM1") is no path; a network path stays one.
  std::size_t root = RootLength(buffer);
  if (root < 3) return FailWith(ERROR_INVALID_NAME);
  if (buffer[0] >= 'a' && buffer[0] <= 'z') buffer[0] = static_cast<char>(buffer[0] - 'a' + 'A');
  if (root == buffer.size() && !EndsWithSeparator(buffer)) {
    buffer += '\\';  // "\\server\share\"
    root = buffer.size();
  }
  while (buffer.size() > std::max<std::size_t>(root, 3) && EndsWithSeparator(buffer)) buffer.pop_back();
  full = buffer;
  return true;
}

std::string GetCurrentDirectoryA() {
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    ::DWORD n = ::GetCurrentDirectoryA(static_cast<::DWORD>(buffer.size()), buffer.data());
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(n);
  }
}

// The folder is resolved first, so that the drive letter is upper-case whatever the caller typed, and
// each drive remembers its own current directory the way the C runtime's chdir keeps it for Windows
// programs: in the environment variable "=X:", which the system's path resolution reads ("C:" alone).
bool SetCurrentDirectoryA(const std::string& path) {
  std::string full;
  if (!GetFullPathName(path, full)) return false;
  ::DWORD attributes = ::GetFileAttributesA(full.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return FailWith(ERROR_DIRECTORY);
  if (!::SetCurrentDirectoryA(full.c_str())) return false;
  const std::string current = GetCurrentDirectoryA();
  if (current.size() >= 2 && current[1] == ':') {
    const char variable[] = {'=', current[0], ':', '\0'};
    ::SetEnvironmentVariableA(variable, current.c_str());
  }
  return true;
}

DWORD GetLogicalDrives() { return ::GetLogicalDrives(); }

UINT GetDriveTypeA(const std::string& root) { return ::GetDriveTypeA(root.empty() ? nullptr : root.c_str()); }

}  // namespace win
