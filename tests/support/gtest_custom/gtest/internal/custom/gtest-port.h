// GoogleTest's hook for a port's own definitions, taken by the Windows builds' tests in place of the
// empty one GoogleTest ships. The compiler's win32 threads model has no std::mutex or
// std::condition_variable, which GoogleTest's Notification is made of; everything else GoogleTest needs
// for thread safety on Windows it builds on the system's own critical sections.
#ifndef TESTS_SUPPORT_GTEST_CUSTOM_GTEST_INTERNAL_CUSTOM_GTEST_PORT_H_
#define TESTS_SUPPORT_GTEST_CUSTOM_GTEST_INTERNAL_CUSTOM_GTEST_PORT_H_

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

// Lets a thread that GoogleTest starts wait until its starter says go. Only GoogleTest's own thread
// helper uses it, for the moment a new thread takes to start, so a spin costs nothing worth a lock.
class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true, std::memory_order_release); }
  void WaitForNotification() {
    while (!notified_.load(std::memory_order_acquire)) {
    }
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace testing::internal

#endif  // TESTS_SUPPORT_GTEST_CUSTOM_GTEST_INTERNAL_CUSTOM_GTEST_PORT_H_
