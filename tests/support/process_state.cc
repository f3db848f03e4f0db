/*
 * Clears the shared state's root and current directories under its lock, so later calls take them
 * afresh.
 */
#include "support/process_state.h"

#include <mutex>

#include "win/posix/process_state.h"

namespace testing_support {

void ForgetProcessState() {
  auto& state = win::posix::State();
  std::lock_guard guard(state.lock);
  state.root.clear();
  state.current.clear();
  for (auto& folder : state.drive_current) folder.clear();
}

}  // namespace testing_support
