// The Windows side of the shortcut reader: lnkinfo is a host program, so under Wine the test program
// has the host run it on the file's host path.
#include "support/lnk_reader.h"

#include "support/win32/host_shell.h"

namespace testing_support {
namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

bool HaveLnkinfo() { return RunHostShell("command -v lnkinfo >/dev/null 2>&1 && echo yes") == "yes\n"; }

// `path` is a path of this program (C:\..., Z:\...): the host reads the file where it lies.
std::string LnkLocalPath(const std::string& path) {
  const std::string output = RunHostShell("lnkinfo " + Quoted(HostPathOf(path)) + " 2>&1");
  // The line reads "\tLocal path\t\t\t: C:\...".
  std::size_t label = output.find("Local path");
  std::size_t colon = label == std::string::npos ? label : output.find(": ", label);
  if (colon == std::string::npos) return "(no local path) " + output;
  std::size_t end = output.find_first_of("\r\n", colon);
  return output.substr(colon + 2, end == std::string::npos ? end : end - colon - 2);
}

}  // namespace testing_support
