/*
 * Gives each test its own registry: the constructor creates a scratch key with two subkeys and
 * overrides two predefined roots to point at them; the destructor drops the overrides and deletes
 * the scratch tree.
 */
#include "win/win32/testing/registry_sandbox.h"

#include <atomic>
#include <stdexcept>

// clang-format off: the Windows headers come last, then the undef header (see undef_windows.h)
#include <windows.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace testing_support {
namespace {

// Atomic, so sandboxes constructed on different threads still get distinct numbers.
std::atomic<int> sandboxes{0};

::HKEY Create(const std::string& path) {
  ::HKEY key = nullptr;
  if (::RegCreateKeyExA(reinterpret_cast<::HKEY>(static_cast<::ULONG_PTR>(static_cast<::LONG>(0x80000001))),
                        path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("cannot create the registry sandbox " + path);
  return key;
}

::HKEY Predefined(::LONG value) { return reinterpret_cast<::HKEY>(static_cast<::ULONG_PTR>(value)); }

}  // namespace

RegistrySandbox::RegistrySandbox() {
  // Process 4120's second sandbox gets "Software\\setup-tests\\4120-2".
  scratch_ =
      "Software\\setup-tests\\" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++sandboxes);
  ::HKEY machine = Create(scratch_ + "\\HKLM");
  ::HKEY user = Create(scratch_ + "\\HKCU");
  ::RegOverridePredefKey(Predefined(static_cast<::LONG>(0x80000002)), machine);
  ::RegOverridePredefKey(Predefined(static_cast<::LONG>(0x80000001)), user);
  ::RegCloseKey(machine);
  ::RegCloseKey(user);
}

// The overrides go first: otherwise the deletion would resolve its root into the sandbox itself.
RegistrySandbox::~RegistrySandbox() {
  ::RegOverridePredefKey(Predefined(static_cast<::LONG>(0x80000002)), nullptr);
  ::RegOverridePredefKey(Predefined(static_cast<::LONG>(0x80000001)), nullptr);
  ::RegDeleteTreeA(Predefined(static_cast<::LONG>(0x80000001)), scratch_.c_str());
}

}  // namespace testing_support
