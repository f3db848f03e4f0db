// Test isolation of the registry on Windows: for as long as a sandbox lives, this process's
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are fresh scratch keys (RegOverridePredefKey), so tests see
// and leave nothing of each other or of the system. Sandboxes nest: when the inner one goes, the outer
// one is in force again. Test support only; not in the installer.
#pragma once

#include <string>

namespace testing_support {

class RegistrySandbox {
 public:
  RegistrySandbox();
  ~RegistrySandbox();  // undoes the redirection and deletes the scratch keys
  RegistrySandbox(const RegistrySandbox&) = delete;
  RegistrySandbox& operator=(const RegistrySandbox&) = delete;

  // Where the scratch keys live, below the real HKEY_CURRENT_USER.
  const std::string& scratch() const { return scratch_; }

 private:
  friend class RegistrySandboxPause;
  std::string scratch_;
  void* machine_ = nullptr;  // the scratch keys, kept open to be put back in force
  void* user_ = nullptr;
};

// While one lives, the system's own keys are in force again (for starting host programs, which Wine
// looks up in the machine's registry).
class RegistrySandboxPause {
 public:
  RegistrySandboxPause();
  ~RegistrySandboxPause();
  RegistrySandboxPause(const RegistrySandboxPause&) = delete;
  RegistrySandboxPause& operator=(const RegistrySandboxPause&) = delete;
};

}  // namespace testing_support
