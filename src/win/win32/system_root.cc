// On Windows the installation the services act on is the running system: nothing to make.
#include "win/system_root.h"

namespace win {

bool EnsureSystemRoot() { return true; }

}  // namespace win
