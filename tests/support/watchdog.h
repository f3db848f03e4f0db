// A watchdog for tests that run a real event loop: if the test is not done within its limit, the process
// is ended with a message naming what never happened. It runs on a thread of its own, outside the loop
// and its timers, so it still bites when the mechanism under test (a timer, a socket watch) is broken.
// The thread is each platform's own (watchdog.cc, win32/watchdog.cc): the Windows programs are built with
// the compiler's native threads model, which has no std::thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace testing_support {

class Watchdog {
 public:
  // Aborts the process with `what` unless destroyed within `limit`.
  Watchdog(std::chrono::milliseconds limit, std::string what);
  ~Watchdog();  // called off: the test got there
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  struct Guard;  // the waiting thread and what tells it the test got there
  std::unique_ptr<Guard> guard_;
};

// What the watchdog writes before it ends the process.
inline std::string WatchdogMessage(const std::string& what, std::chrono::milliseconds limit) {
  return "\nWATCHDOG: " + what + " (no sign after " + std::to_string(limit.count()) + " ms)\n";
}

// Runs `body` on a thread of its own and waits for it: a thread that has never initialised anything.
void RunOnNewThread(const std::function<void()>& body);

}  // namespace testing_support
