// The registry calls are advapi32's. Like every call of this layer they also leave their result in the
// last error. The predefined keys are the system's handles. The contract's refusals are checked here
// before the system sees a call, so that they are the same wherever it runs: Wine takes key names the
// contract refuses, writes through handles opened for reading, and accepts closed handles.
#include "win/registry.h"

#include <cstdint>
#include <unordered_map>

#include "win/win32/windows_api.h"

namespace win {
namespace {

// The system's handle values of the predefined keys (sign-extended 32-bit constants).
HKEY Predefined(std::int32_t value) { return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(value)); }

::HKEY System(HKEY key) { return reinterpret_cast<::HKEY>(key); }

LONG Done(::LONG result) {
  ::SetLastError(static_cast<::DWORD>(result));
  return result;
}

// The keys this process opened through the layer, with the rights each was opened with. The lock is the
// system's own: the program is built with the compiler's native threads model, which has no std::mutex.
::SRWLOCK open_keys_lock = SRWLOCK_INIT;
std::unordered_map<HKEY, REGSAM> open_keys;

class OpenKeysGuard {
 public:
  OpenKeysGuard() { ::AcquireSRWLockExclusive(&open_keys_lock); }
  ~OpenKeysGuard() { ::ReleaseSRWLockExclusive(&open_keys_lock); }
  OpenKeysGuard(const OpenKeysGuard&) = delete;
  OpenKeysGuard& operator=(const OpenKeysGuard&) = delete;
};

bool IsPredefined(HKEY key);

// ERROR_SUCCESS when `key` is open with every right in `needed`.
LONG Usable(HKEY key, REGSAM needed) {
  if (!key) return ERROR_INVALID_HANDLE;
  if (IsPredefined(key)) return ERROR_SUCCESS;
  OpenKeysGuard guard;
  auto it = open_keys.find(key);
  if (it == open_keys.end()) return ERROR_INVALID_HANDLE;
  return (it->second & needed & 0xFFFF) == (needed & 0xFFFF) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG CheckSubKey(const std::string& sub_key) {
  std::string_view path;
  return CheckSubKeyName(sub_key, path);
}

void Opened(HKEY key, REGSAM access) {
  OpenKeysGuard guard;
  open_keys[key] = access;
}

}  // namespace

HKEY const HKEY_LOCAL_MACHINE = Predefined(static_cast<std::int32_t>(0x80000002u));
HKEY const HKEY_CURRENT_USER = Predefined(static_cast<std::int32_t>(0x80000001u));

namespace {
bool IsPredefined(HKEY key) { return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER; }
}  // namespace

LONG RegCreateKeyExA(HKEY key, const std::string& sub_key, REGSAM access, HKEY* result, DWORD* disposition) {
  if (result) *result = nullptr;
  if (LONG refused = Usable(key, KEY_CREATE_SUB_KEY)) return Done(refused);
  if (LONG refused = CheckSubKey(sub_key)) return Done(refused);
  ::HKEY opened = nullptr;
  ::DWORD how = 0;
  ::LONG r = ::RegCreateKeyExA(System(key), sub_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                               nullptr, &opened, &how);
  if (r == ERROR_SUCCESS) Opened(reinterpret_cast<HKEY>(opened), access);
  if (result) *result = r == ERROR_SUCCESS ? reinterpret_cast<HKEY>(opened) : nullptr;
  if (disposition && r == ERROR_SUCCESS) *disposition = how;
  return Done(r);
}

LONG RegOpenKeyExA(HKEY key, const std::string& sub_key, REGSAM access, HKEY* result) {
  if (result) *result = nullptr;
  if (LONG refused = Usable(key, 0)) return Done(refused);
  if (LONG refused = CheckSubKey(sub_key)) return Done(refused);
  ::HKEY opened = nullptr;
  ::LONG r = ::RegOpenKeyExA(System(key), sub_key.c_str(), 0, access, &opened);
  if (r == ERROR_SUCCESS) Opened(reinterpret_cast<HKEY>(opened), access);
  if (result) *result = r == ERROR_SUCCESS ? reinterpret_cast<HKEY>(opened) : nullptr;
  return Done(r);
}

LONG RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return Done(ERROR_SUCCESS);
  {
    OpenKeysGuard guard;
    if (!key || open_keys.erase(key) == 0) return Done(ERROR_INVALID_HANDLE);
  }
  return Done(::RegCloseKey(System(key)));
}

LONG RegSetValueExA(HKEY key, const std::string& name, DWORD type, const BYTE* data, DWORD size) {
  if (LONG refused = Usable(key, KEY_SET_VALUE)) return Done(refused);
  if (CheckValueName(name) != ERROR_SUCCESS || (!data && size > 0)) return Done(ERROR_INVALID_PARAMETER);
  return Done(::RegSetValueExA(System(key), name.c_str(), 0, type, data, size));
}

LONG RegQueryValueExA(HKEY key, const std::string& name, DWORD* type, BYTE* data, DWORD* size) {
  if (LONG refused = Usable(key, KEY_QUERY_VALUE)) return Done(refused);
  if (data && !size) return Done(ERROR_INVALID_PARAMETER);
  ::DWORD t = 0;
  ::LONG r = ::RegQueryValueExA(System(key), name.c_str(), nullptr, type ? &t : nullptr, data,
                                reinterpret_cast<::DWORD*>(size));
  if (type && (r == ERROR_SUCCESS || r == ERROR_MORE_DATA)) *type = t;
  return Done(r);
}

LONG RegDeleteValueA(HKEY key, const std::string& name) {
  if (LONG refused = Usable(key, KEY_SET_VALUE)) return Done(refused);
  return Done(::RegDeleteValueA(System(key), name.c_str()));
}

}  // namespace win
