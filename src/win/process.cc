// The choice of how a program for the person starts: the same on every system, so that its table is
// tested on each.
#include "win/process.h"

namespace win {

StartRoute ChooseStartRoute(const StartSituation& situation) {
  if (situation.elevated && situation.shell_found && !situation.shell_elevated)
    return StartRoute::kAsShellChild;
  return StartRoute::kDirect;
}

}  // namespace win
