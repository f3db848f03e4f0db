/*
 * Runs lnkinfo as a child process and keeps its standard output and error, both sent through one
 * pipe. It then cuts the text after the "Local path" label out of that output. The child is
 * started with posix_spawnp and reaped with waitpid, and no shell runs between.
 */
#include "support/lnk_reader.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

// Declared here so the child inherits this process's environment, including the PATH that
// posix_spawnp searches.
extern char** environ;

namespace testing_support {
namespace {

// What `argv` printed (standard output and error together); false when it did not run or failed.
bool Output(const std::vector<std::string>& argv, std::string& output) {
  // The child writes into fds[1]; this process reads fds[0].
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child closes the read end and points its output and error at the write end. Then it closes
  // the original write end, so the pipe reaches end of file when the child exits.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> args;
  // posix_spawnp takes non-const pointers; the array ends with the null entry it requires.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must close before reading, or read would never see end of
  // file.
  close(fds[1]);
  char buffer[4096];
  // The loop is skipped when the spawn failed; it reads until end of file and retries reads that a
  // signal interrupted.
  for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal, or one exiting non-zero, counts as failure even when it printed a
  // path.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool HaveLnkinfo() { return std::system("command -v lnkinfo >/dev/null 2>&1") == 0; }

std::string LnkLocalPath(const std::string& host_path) {
  std::string output;
  bool read = Output({"lnkinfo", host_path}, output);
  // The line reads "\tLocal path\t\t\t: C:\...".
  std::size_t label = output.find("Local path");
  std::size_t colon = label == std::string::npos ? label : output.find(": ", label);
  // When the label is missing, the "(no local path) " text carries lnkinfo's whole output.
  if (!read || colon == std::string::npos) return "(no local path) " + output;
  std::size_t end = output.find_first_of("\r\n", colon);
  // Example: with ": " at 20 and the newline at 30, the result is the 8 characters from 22 to 29,
  // "C:\a.exe".
  return output.substr(colon + 2, end == std::string::npos ? end : end - colon - 2);
}

}  // namespace testing_support
