/*
 * Runs lnkinfo on the host through a shell: with popen on POSIX, or through RunHostShell on
 * Windows after HostPathOf maps the path. It then takes the value after the "Local path" label
 * from the command's output. The path is single-quoted so the shell passes it as one word.
 */
#include "support/lnkinfo.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef _WIN32
#include "win/win32/testing/host_shell.h"
#endif

namespace testing_support {
namespace {

// Runs a POSIX shell command on the host and returns what it wrote to its standard output.
std::string HostOutput(const std::string& command) {
#ifdef _WIN32
  return RunHostShell(command);
#else
  // pclose is the deleter, so the stream is closed and the command waited for on every return.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
#endif
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // Each quote ends the quoted run, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

// The echo runs only when command -v found lnkinfo; the comparison includes the newline echo adds.
bool HaveLnkinfo() { return HostOutput("command -v lnkinfo >/dev/null 2>&1 && echo yes") == "yes\n"; }

std::string LnkinfoLocalPath(const std::string& lnk) {
#ifdef _WIN32
  const std::string host_path = HostPathOf(lnk);
#else
  const std::string& host_path = lnk;
#endif
  // lnkinfo's error output is discarded, so only its report is searched.
  const std::string out = HostOutput("lnkinfo " + Quoted(host_path) + " 2>/dev/null");
  const std::string key = "Local path";
  std::size_t at = out.find(key);
  if (at == std::string::npos) return "";
  std::size_t colon = out.find(": ", at);
  std::size_t end = out.find('\n', colon);
  // The value runs from just after ": " to the end of its line. The loop below strips trailing
  // carriage returns and spaces, so CRLF output gives the same value.
  std::string value = out.substr(colon + 2, end == std::string::npos ? std::string::npos : end - colon - 2);
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  return value;
}

}  // namespace testing_support
