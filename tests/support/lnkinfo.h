// Reads shortcut files back with lnkinfo (liblnk-utils), the standard reader, on the host: on Windows
// (under Wine) the test program asks the host to run it on the file's host path.
#pragma once

#include <string>

namespace testing_support {

// True when lnkinfo is installed.
bool HaveLnkinfo();

// lnkinfo's "Local path" of the shortcut file `lnk` (a path of the test program's own), or "" when it
// cannot read one.
std::string LnkinfoLocalPath(const std::string& lnk);

}  // namespace testing_support
