// Under Wine, a Windows test program can have the host run a program: the reader of shortcut files
// (lnkinfo) is a host program. Test support only; not in the installer.
#pragma once

#include <string>

namespace testing_support {

// Runs `command` with the host's /bin/sh and returns its standard output ("" when it cannot run).
std::string RunHostShell(const std::string& command);

// The host path of a path of this program ("C:\a" or "Z:/tmp/x" -> "/.../drive_c/a", "/tmp/x").
std::string HostPathOf(const std::string& path);

}  // namespace testing_support
