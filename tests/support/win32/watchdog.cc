// The Windows side of the watchdog and of RunOnNewThread: the system's threads and events.
#include "support/watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "win/win32/windows_api.h"

namespace testing_support {
namespace {

// Starts `proc(argument)` on a new thread; throws when the system refuses.
HANDLE StartThread(LPTHREAD_START_ROUTINE proc, void* argument) {
  HANDLE thread = ::CreateThread(nullptr, 0, proc, argument, 0, nullptr);
  if (!thread) throw std::runtime_error("CreateThread failed");
  return thread;
}

void Finish(HANDLE thread) {
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
}

DWORD WINAPI RunBody(void* argument) {
  (*static_cast<const std::function<void()>*>(argument))();
  return 0;
}

}  // namespace

struct Watchdog::Guard {
  std::chrono::milliseconds limit;
  std::string what;
  HANDLE done = nullptr;  // a manual-reset event, set when the test got there
  HANDLE thread = nullptr;

  static DWORD WINAPI Watch(void* argument) {
    const Guard& guard = *static_cast<const Guard*>(argument);
    if (::WaitForSingleObject(guard.done, static_cast<DWORD>(guard.limit.count())) == WAIT_OBJECT_0) return 0;
    // The loop may be blocked for good: nothing but ending the process gets the run going again.
    std::fputs(WatchdogMessage(guard.what, guard.limit).c_str(), stderr);  // unbuffered
    std::abort();
  }
};

Watchdog::Watchdog(std::chrono::milliseconds limit, std::string what)
    : guard_(std::make_unique<Guard>(Guard{limit, std::move(what)})) {
  guard_->done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!guard_->done) throw std::runtime_error("CreateEvent failed");
  guard_->thread = StartThread(&Guard::Watch, guard_.get());
}

Watchdog::~Watchdog() {
  ::SetEvent(guard_->done);
  Finish(guard_->thread);
  ::CloseHandle(guard_->done);
}

void RunOnNewThread(const std::function<void()>& body) {
  Finish(StartThread(&RunBody, const_cast<std::function<void()>*>(&body)));
}

}  // namespace testing_support
