// Windows paths: resolution against the current directory, the process's current directory and the
// drives. Paths here are Windows-1252 Windows paths (the emulation's mapping to host paths is in
// win/posix/paths.h). Never blocks for long; runs no handlers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace win {

// Resolves `path` to a full Windows path "X:\a\b" or "\\server\share\a\b" (drive letter upper-case,
// "\" separators, no "." or ".." components, ".." clamped at the root, no trailing backslash except at
// a root: "C:\", "\\server\share\"). Accepts absolute ("C:\a"), network ("\\server\share\a"),
// drive-relative ("C:a", "C:" = that drive's current directory), root-relative ("\a", on the current
// drive) and relative paths; "/" separates like "\". Fails (false, last error ERROR_INVALID_NAME) for an
// empty path, a device path ("\\.\x", "\\?\x"), two separators without a server and a share, or
// characters Windows forbids in names.
bool GetFullPathName(const std::string& path, std::string& full);

// The names between the separators ("\\" or "/") of a Windows path, empty ones left out, nothing
// resolved: "C:\\a\\\\b\\" gives {"C:", "a", "b"}. Like every walk of a path here it goes by the code page's
// characters (win/codepage.h), so the trail byte of a two-byte character never separates.
std::vector<std::string> PathComponents(const std::string& path);

// The length of the root that starts `path`: 3 for "X:\" (2 for a bare "X:"); for a network path, the
// server and the share with the separators before them and the one after the share, if any
// ("\\server\share\a" gives 15). 0 when `path` starts with neither, or with a device path ("\\.\",
// "\\?\"). Any separator may be "/".
std::size_t RootLength(std::string_view path);

// True for a character Windows forbids in a name: control characters and < > : " | ? * (the
// separators "\\" and "/" are the path's own).
bool IsForbiddenInName(unsigned char c);

// Where the first character of `text` at or after `from` (a character's start) is one Windows forbids
// in a name; npos when none is.
std::size_t FindForbiddenInName(std::string_view text, std::size_t from = 0);

// Where the last separator of `path` is; npos when it has none.
std::size_t FindLastSeparator(std::string_view path);

// True when the last character of `path` is a separator.
bool EndsWithSeparator(std::string_view path);

// The process's current directory, as GetCurrentDirectoryA reports it ("C:\" at a root, "C:\a" else).
// At first use it is the process's working directory (in the emulation, the host's mapped back to its
// drive).
std::string GetCurrentDirectoryA();

// Changes the process's current directory (and the drive's remembered current directory) and mirrors
// it to the host's working directory in the emulation. Fails with ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND
// / ERROR_ACCESS_DENIED / ERROR_NOT_READY / ERROR_DIRECTORY and changes nothing.
bool SetCurrentDirectoryA(const std::string& path);

// Bit n set when drive 'A'+n exists (in the emulation: is mapped in dosdevices, whether or not it is
// ready).
DWORD GetLogicalDrives();

enum : UINT {
  DRIVE_UNKNOWN = 0,
  DRIVE_NO_ROOT_DIR = 1,
  DRIVE_REMOVABLE = 2,
  DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4,
  DRIVE_CDROM = 5,
  DRIVE_RAMDISK = 6
};
// Type of the drive whose root is `root` ("C:\").
UINT GetDriveTypeA(const std::string& root);

}  // namespace win
