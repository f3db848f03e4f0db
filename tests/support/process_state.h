// The emulation's per-process state from a test's side: a test that switches to a fresh system root (a
// new WINROOT) or a new host directory makes the layer take them afresh. Linux only.
#pragma once

namespace testing_support {

// Forgets every piece of per-process state that depends on the root: its host path and the current
// directories (each taken afresh at the next call that needs it).
void ForgetProcessState();

}  // namespace testing_support
