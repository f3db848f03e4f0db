/*
 * Implements TRegistry over the win registry calls. BaseKey splits a path into a base key and a
 * remainder, and OpenWithFallback opens or creates it. The result becomes the single current key,
 * whose handle and path CloseKey clears. OpenKey remembers an ERROR_BADDB result so that a later
 * ReadString with no key open raises that text instead of returning "". Every refusal becomes
 * ERegistryException with the framework's wording.
 */
#include "ui/registry.h"

namespace ui {

namespace {

// What the error display says about a hive file the registry cannot read.
std::string DamagedHiveText() {
  win::RegistryFault fault = win::RegLastFault();
  // When the last fault recorded no file, the generic text is used; otherwise the file, line
  // number and the fault's own text are joined.
  if (fault.file.empty()) return "The configuration registry database is corrupt.";
  return "The registry file " + fault.file + " is damaged at line " + std::to_string(fault.line) + ": " +
         fault.fault;
}

}  // namespace

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(win::HKEY root) {
  // Setting the same root keeps the open key; a different root closes it, because its path belongs
  // to the old root.
  if (root == root_key_) return;
  root_key_ = root;
  CloseKey();
}

void TRegistry::CloseKey() {
  if (!current_key_) return;
  win::RegCloseKey(current_key_);
  current_key_ = nullptr;
  current_path_.clear();
}

win::HKEY TRegistry::BaseKey(std::string& key, bool& relative) const {
  // "\\Software\\vnta" is absolute: it becomes "Software\\vnta" on root_key_. "Sub" is relative:
  // it uses current_key_ when one is open, else root_key_. An empty key counts as relative.
  relative = key.empty() || key.front() != '\\';
  if (!relative) key.erase(0, 1);
  return relative && current_key_ ? current_key_ : root_key_;
}

win::LONG TRegistry::OpenWithFallback(win::HKEY base, const std::string& key, bool can_create,
                                      win::HKEY* result) {
  // Full access first; a hive the process may only partly use still serves for values.
  win::LONG status = win::ERROR_ACCESS_DENIED;
  // status keeps the last attempt's result, so a refusal of both access sets returns the second
  // refusal.
  for (win::REGSAM access : {win::REGSAM(win::KEY_ALL_ACCESS),
                             win::REGSAM(win::KEY_READ | win::KEY_SET_VALUE | win::KEY_CREATE_SUB_KEY)}) {
    status = can_create ? win::RegCreateKeyExA(base, key, access, result, nullptr)
                        : win::RegOpenKeyExA(base, key, access, result);
    if (status == win::ERROR_SUCCESS) break;
  }
  return status;
}

bool TRegistry::CreateKey(const std::string& key) {
  std::string path = key;
  bool relative;
  win::HKEY base = BaseKey(path, relative);
  win::HKEY created = nullptr;
  // The message uses the key as the caller gave it, leading backslash included, not the stripped
  // path.
  if (OpenWithFallback(base, path, true, &created) != win::ERROR_SUCCESS)
    throw ERegistryException("Failed to create key " + key);
  // The new handle is closed at once, so current_key_ and current_path_ stay untouched.
  win::RegCloseKey(created);
  return true;
}

bool TRegistry::OpenKey(const std::string& key, bool can_create) {
  std::string path = key;
  bool relative;
  win::HKEY base = BaseKey(path, relative);
  win::HKEY opened = nullptr;
  win::LONG status = OpenWithFallback(base, path, can_create, &opened);
  // This is reset on every call, so any later OpenKey forgets earlier damage.
  damaged_ = status == win::ERROR_BADDB ? DamagedHiveText() : "";
  if (status != win::ERROR_SUCCESS) return false;

  if (!path.empty() && path.back() == '\\') path.pop_back();
  // A relative open below an open key prefixes that key's path: current "Software\\vnta" plus
  // "Sub" gives "Software\\vnta\\Sub".
  if (relative && current_key_ && !current_path_.empty())
    path = path.empty() ? current_path_ : current_path_ + "\\" + path;
  // The old key is closed only after the new one opened, so a failed open leaves it current.
  CloseKey();
  current_key_ = opened;
  current_path_ = path;
  return true;
}

std::string TRegistry::ReadString(const std::string& name) {
  // With no open key, the damage remembered from the failed OpenKey is raised; otherwise the value
  // counts as missing.
  if (!current_key_) {
    if (!damaged_.empty()) throw ERegistryException(damaged_);
    return "";
  }
  win::DWORD type = win::REG_NONE;
  win::DWORD size = 0;
  // This first query passes no buffer and learns only the type and the size.
  win::LONG first = win::RegQueryValueExA(current_key_, name, &type, nullptr, &size);
  if (first == win::ERROR_BADDB) throw ERegistryException(DamagedHiveText());
  if (first != win::ERROR_SUCCESS) return "";
  if (type != win::REG_SZ && type != win::REG_EXPAND_SZ)
    throw ERegistryException("Invalid data type for '" + name + "'");
  std::string data(size, '\0');
  win::LONG status;
  // Another process may change the value between the two reads; then ask again.
  while ((status = win::RegQueryValueExA(current_key_, name, &type, reinterpret_cast<win::BYTE*>(data.data()),
                                         &size)) == win::ERROR_MORE_DATA)
    data.resize(size);
  if (status == win::ERROR_BADDB) throw ERegistryException(DamagedHiveText());
  if (status != win::ERROR_SUCCESS) return "";
  // The type is checked again because the value may have been replaced between the two queries.
  if (type != win::REG_SZ && type != win::REG_EXPAND_SZ)
    throw ERegistryException("Invalid data type for '" + name + "'");
  // size now holds the bytes written. Cutting at the first zero turns "ab\0cd\0" into "ab", and an
  // unterminated "ab" stays "ab".
  data.resize(size);
  return data.substr(0, data.find('\0'));
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  // The closing zero is stored as part of the data and counted in its size.
  std::string data = value + '\0';
  if (!current_key_ ||
      win::RegSetValueExA(current_key_, name, win::REG_SZ, reinterpret_cast<const win::BYTE*>(data.data()),
                          static_cast<win::DWORD>(data.size())) != win::ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for '" + name + "'");
}

}  // namespace ui
