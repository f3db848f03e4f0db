// What the POSIX emulation adds to the path services (win/paths.h): mapping Windows paths to host paths
// and back through the system root's drive links. Only the emulation and its tests call these. Never
// blocks for long; runs no handlers.
#pragma once

#include <string>

namespace win {

// Maps a Windows path (resolved first as GetFullPathName does) to the host path: the drive through
// dosdevices, then each existing component matched to a directory entry without regard to case;
// components that do not exist are kept as given, converted to UTF-8. Fails with ERROR_PATH_NOT_FOUND
// for an unmapped drive, ERROR_NOT_READY for a drive whose mapping points at nothing, ERROR_INVALID_NAME
// as GetFullPathName.
bool MapToHost(const std::string& path, std::string& host_path);

// Maps a host path back to a Windows path: the drive whose mapping holds it (the longest match), else Z:.
std::string HostToWindows(const std::string& host_path);

}  // namespace win
