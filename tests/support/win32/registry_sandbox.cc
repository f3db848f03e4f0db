/*
 * Implements registry sandboxes by redirecting two predefined keys of this process, with
 * RegOverridePredefKey, to fresh keys under a path unique to the process and the sandbox. A
 * file-level list of live sandboxes, innermost last, lets a destructor put the next outer sandbox
 * back in force. It also lets RegistrySandboxPause clear the redirection and then restore the
 * innermost sandbox. Before redirecting, the constructor copies the real user's Wine settings into
 * the scratch user key.
 */
#include "support/win32/registry_sandbox.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include "win/win32/windows_api.h"

namespace testing_support {
namespace {

// Together with the process id, this counter makes each scratch path unique, for example
// "Software\setup-tests\1234-2" for this process's second sandbox.
std::atomic<int> sandboxes{0};
// The destructor removes entries by identity, so sandboxes need not end in the order they began.
std::vector<RegistrySandbox*> in_force;  // innermost last

// The system's handle of a predefined key (its macro is undefined in our files).
::HKEY Predefined(::LONG value) { return reinterpret_cast<::HKEY>(static_cast<::ULONG_PTR>(value)); }

::HKEY Create(const std::string& path) {
  ::HKEY key = nullptr;
  // This opens the key if it already exists and creates it otherwise; a failure throws, so no
  // redirection ever points at a null key.
  if (::RegCreateKeyExA(Predefined(static_cast<::LONG>(0x80000001)), path.c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("cannot create the registry sandbox " + path);
  return key;
}

}  // namespace

RegistrySandbox::RegistrySandbox() {
  scratch_ =
      "Software\\setup-tests\\" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++sandboxes);
  ::HKEY machine = Create(scratch_ + "\\HKLM");
  ::HKEY user = Create(scratch_ + "\\HKCU");
  // Wine keeps its own settings in the user's registry (the graphics driver: null, for these headless
  // runs) and reads them when the first window is made, which may be after the redirection.
  ::HKEY wine = nullptr;
  // This read goes through the real key because it happens before the overrides below; if there
  // are no Wine settings, nothing is copied.
  if (::RegOpenKeyExA(Predefined(static_cast<::LONG>(0x80000001)), "Software\\Wine", 0, KEY_READ, &wine) ==
      ERROR_SUCCESS) {
    ::HKEY copy = nullptr;
    if (::RegCreateKeyExA(user, "Software\\Wine", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &copy, nullptr) ==
        ERROR_SUCCESS) {
      ::RegCopyTreeA(wine, nullptr, copy);
      ::RegCloseKey(copy);
    }
    ::RegCloseKey(wine);
  }
  ::RegOverridePredefKey(Predefined(static_cast<::LONG>(0x80000002)), machine);
  ::RegOverridePredefKey(Predefined(static_cast<::LONG>(0x80000001)), user);
  machine_ = machine;
  user_ = user;
  in_force.push_back(this);
}

RegistrySandbox::~RegistrySandbox() {
  std::erase(in_force, this);
  // With itself removed, the innermost remaining sandbox goes back in force; if none remains, null
  // hands the keys back to the system.
  RegistrySandbox* outer = in_force.empty() ? nullptr : in_force.back();
  ::RegOverridePredefKey(Predefined(static_cast<::LONG>(0x80000002)),
                         outer ? static_cast<::HKEY>(outer->machine_) : nullptr);
  ::RegOverridePredefKey(Predefined(static_cast<::LONG>(0x80000001)),
                         outer ? static_cast<::HKEY>(outer->user_) : nullptr);
  ::RegCloseKey(static_cast<::HKEY>(machine_));
  ::RegCloseKey(static_cast<::HKEY>(user_));
  ::RegDeleteTreeA(Predefined(static_cast<::LONG>(0x80000001)), scratch_.c_str());
}

// A null target ends the override of each key, so the system's own keys answer.
RegistrySandboxPause::RegistrySandboxPause() {
  ::RegOverridePredefKey(Predefined(static_cast<::LONG>(0x80000002)), nullptr);
  ::RegOverridePredefKey(Predefined(static_cast<::LONG>(0x80000001)), nullptr);
}

RegistrySandboxPause::~RegistrySandboxPause() {
  // Without a live sandbox, nothing is restored and the system's keys stay in force.
  if (in_force.empty()) return;
  ::RegOverridePredefKey(Predefined(static_cast<::LONG>(0x80000002)),
                         static_cast<::HKEY>(in_force.back()->machine_));
  ::RegOverridePredefKey(Predefined(static_cast<::LONG>(0x80000001)),
                         static_cast<::HKEY>(in_force.back()->user_));
}

}  // namespace testing_support
