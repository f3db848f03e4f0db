// Who may change an installed file or folder, as the system reports it: the read-back that the tests of
// the installation folder's rights compare. Reads only; blocks on the disk alone.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The grants that let someone other than SYSTEM, the Administrators or the path's owner change
// `windows_path` (write, add, delete, change its rights or owner), one line each ("S-1-5-11: 0x1301bf"
// on Windows, "group or others may write: mode 0777" on Linux); empty when nobody else may, and one line
// saying so when the rights cannot be read.
std::vector<std::string> OthersWhoMayChange(const std::string& windows_path);

#ifdef _WIN32
// The DACL of `windows_path` as security-descriptor text ("D:PAI(A;OICI;FA;;;SY)..."); "" when unread.
std::string DaclText(const std::string& windows_path);
#endif

}  // namespace testing_support
