/*
 * Implements Watchdog with a helper thread that waits on a condition variable for the destructor's
 * done flag, up to the limit. If the wait times out, the thread prints the message and aborts the
 * process; otherwise it returns and the destructor joins it.
 */
#include "support/watchdog.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace testing_support {

struct Watchdog::Guard {
  std::mutex lock;
  std::condition_variable done_changed;
  bool done = false;
  std::thread thread;
};

Watchdog::Watchdog(std::chrono::milliseconds limit, std::string what) : guard_(std::make_unique<Guard>()) {
  // The raw Guard pointer stays valid because the destructor joins the thread before guard_ is
  // freed.
  guard_->thread = std::thread([guard = guard_.get(), limit, what = std::move(what)] {
    std::unique_lock<std::mutex> hold(guard->lock);
    // The predicate covers spurious wakeups and a destructor that set done before the wait began.
    if (guard->done_changed.wait_for(hold, limit, [guard] { return guard->done; })) return;
    // The loop may be blocked for good: nothing but ending the process gets the run going again.
    std::fputs(WatchdogMessage(what, limit).c_str(), stderr);  // unbuffered
    std::abort();
  });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> hold(guard_->lock);
    // Setting the flag under the lock keeps the waiter from missing it between its check and its
    // sleep.
    guard_->done = true;
  }
  guard_->done_changed.notify_all();
  guard_->thread.join();
}

void RunOnNewThread(const std::function<void()>& body) {
  std::thread thread(body);
  thread.join();
}

}  // namespace testing_support
