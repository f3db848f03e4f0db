// The registry calls are advapi32's. Like every call of this layer they also leave their result in the
// last error. The predefined keys are the system's handles.
#include "win/registry.h"

#include <cstdint>

// clang-format off: the Windows headers come last, then the undef header (see undef_windows.h)
#include <windows.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace win {
namespace {

// The system's handle values of the predefined keys (sign-extended 32-bit constants).
HKEY Predefined(std::int32_t value) { return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(value)); }

::HKEY System(HKEY key) { return reinterpret_cast<::HKEY>(key); }

LONG Done(::LONG result) {
  ::SetLastError(static_cast<::DWORD>(result));
  return result;
}

}  // namespace

HKEY const HKEY_LOCAL_MACHINE = Predefined(static_cast<std::int32_t>(0x80000002u));
HKEY const HKEY_CURRENT_USER = Predefined(static_cast<std::int32_t>(0x80000001u));

LONG RegCreateKeyExA(HKEY key, const std::string& sub_key, REGSAM access, HKEY* result, DWORD* disposition) {
  ::HKEY opened = nullptr;
  ::DWORD how = 0;
  ::LONG r = ::RegCreateKeyExA(System(key), sub_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                               nullptr, &opened, &how);
  if (result) *result = r == ERROR_SUCCESS ? reinterpret_cast<HKEY>(opened) : nullptr;
  if (disposition && r == ERROR_SUCCESS) *disposition = how;
  return Done(r);
}

LONG RegOpenKeyExA(HKEY key, const std::string& sub_key, REGSAM access, HKEY* result) {
  ::HKEY opened = nullptr;
  ::LONG r = ::RegOpenKeyExA(System(key), sub_key.c_str(), 0, access, &opened);
  if (result) *result = r == ERROR_SUCCESS ? reinterpret_cast<HKEY>(opened) : nullptr;
  return Done(r);
}

LONG RegCloseKey(HKEY key) { return Done(::RegCloseKey(System(key))); }

LONG RegSetValueExA(HKEY key, const std::string& name, DWORD type, const BYTE* data, DWORD size) {
  return Done(::RegSetValueExA(System(key), name.c_str(), 0, type, data, size));
}

LONG RegQueryValueExA(HKEY key, const std::string& name, DWORD* type, BYTE* data, DWORD* size) {
  ::DWORD t = 0;
  ::LONG r = ::RegQueryValueExA(System(key), name.c_str(), nullptr, type ? &t : nullptr, data,
                                reinterpret_cast<::DWORD*>(size));
  if (type && (r == ERROR_SUCCESS || r == ERROR_MORE_DATA)) *type = t;
  return Done(r);
}

LONG RegDeleteValueA(HKEY key, const std::string& name) {
  return Done(::RegDeleteValueA(System(key), name.c_str()));
}

}  // namespace win
