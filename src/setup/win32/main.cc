// The installer program for Windows: native windows through the Win32 backend, the real clock. Linked
// for the GUI subsystem; its icon, version and manifest come from setup.rc.
#include "setup/setup.h"
#include "ui/win32/win32_backend.h"

int main() {
  ui::Win32Backend::PrepareProcess();
  ui::MonotonicClock clock;
  ui::Win32Backend backend(clock);
  setup::RegisterEmbeddedResources();
  return setup::Run(backend, clock);
}
