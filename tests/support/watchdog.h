// A watchdog for tests that run a real event loop: if the test is not done within its limit, the process
// is ended with a message naming what never happened. It runs on a thread of its own, outside the loop
// and its timers, so it still bites when the mechanism under test (a timer, a socket watch) is broken.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class Watchdog {
 public:
  // Aborts the process with `what` unless destroyed within `limit`.
  Watchdog(std::chrono::milliseconds limit, std::string what);
  ~Watchdog();  // called off: the test got there
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex lock_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace testing_support
