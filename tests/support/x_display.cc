#include "support/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "win/find_window.h"

extern char** environ;

namespace testing_support {
namespace {

constexpr int kServerStartLimitMs = 30000;

// Starts `argv` (searched on PATH) with the file actions given; -1 when it cannot start.
int Spawn(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

void End(int pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The line the server writes to its display descriptor once it accepts clients: the display number.
// Empty when the server ended first, or took too long.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerStartLimitMs);
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(std::max<long>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return "";
    char c;
    ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    if (c == '\n') return number;
    number += c;
  }
}

}  // namespace

bool XDisplay::XvfbInstalled() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

XDisplay::XDisplay(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_ = Spawn(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-noreset", "-nolisten", "tcp"},
      &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string number = pid_ > 0 ? ReadDisplayNumber(fds[0]) : "";
  close(fds[0]);
  if (number.empty()) {
    End(pid_);
    pid_ = -1;
    return;
  }
  name_ = ":" + number;
  display_.Set(name_);
}

XDisplay::~XDisplay() {
  for (int pid : children_) End(pid);
  End(pid_);
}

bool XDisplay::StartWindowProgram(const std::vector<std::string>& argv, const std::string& title) {
  int pid = Spawn(argv);
  if (pid <= 0) return false;
  children_.push_back(pid);
  for (int i = 0; i < 200; ++i) {
    if (win::FindWindowA(nullptr, title.c_str()) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace testing_support
