#include "support/watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace testing_support {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::string what) {
  thread_ = std::thread([this, limit, what = std::move(what)] {
    std::unique_lock<std::mutex> hold(lock_);
    if (done_changed_.wait_for(hold, limit, [this] { return done_; })) return;
    // The loop may be blocked for good: nothing but ending the process gets the run going again.
    std::string message =
        "\nWATCHDOG: " + what + " (no sign after " + std::to_string(limit.count()) + " ms)\n";
    std::fputs(message.c_str(), stderr);  // unbuffered
    std::abort();
  });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    done_ = true;
  }
  done_changed_.notify_all();
  thread_.join();
}

}  // namespace testing_support
