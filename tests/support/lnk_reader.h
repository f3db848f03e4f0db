// Reads a shortcut file back with lnkinfo (Debian liblnk-utils): a reader of the format written
// independently of ours, so a test sees what other programs will see. Blocks while lnkinfo runs.
#pragma once

#include <string>

namespace testing_support {

// True when lnkinfo is installed (tests skip without it).
bool HaveLnkinfo();

// The "Local path" lnkinfo reads from the shortcut file at `host_path` (UTF-8), or, when it reads
// none, "(no local path) " followed by what lnkinfo printed.
std::string LnkLocalPath(const std::string& host_path);

}  // namespace testing_support
