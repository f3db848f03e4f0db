// A folder's security from its owner and DACL. Trusted are SYSTEM, the Administrators, the system's own
// installer account and this process's user; the access rights granted (and not only inherited onto
// what the folder holds) to anyone else say what others may do. The system's program folders are
// named by the machine's own records (HKEY_LOCAL_MACHINE, the Windows folder), never by the
// environment, which the person who started setup controls.
#include "win/folder_security.h"

#include <string>
#include <vector>

#include "win/files.h"
#include "win/win32/trusted_accounts.h"

// clang-format off
#include <windows.h>
#include <aclapi.h>
#include "win/win32/undef_windows.h"
// clang-format on

namespace win {
namespace {

std::wstring Wide(const std::string& text) {
  int n = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), n, nullptr, nullptr);
  narrow.resize(narrow.size() - 1);
  return narrow;
}

// The system's HKEY_LOCAL_MACHINE (the macro's name is our own key's in this program).
::HKEY LocalMachine() { return reinterpret_cast<::HKEY>(static_cast<::ULONG_PTR>(0x80000002u)); }

// The system's program folders and the Windows folder, as the machine records them: both registry
// views, so that a 32-bit setup on 64-bit Windows knows both program folders.
std::vector<std::string> SystemFolders() {
  std::vector<std::string> folders;
  for (::REGSAM view : {::REGSAM{KEY_WOW64_64KEY}, ::REGSAM{KEY_WOW64_32KEY}}) {
    ::HKEY key = nullptr;
    if (::RegOpenKeyExW(LocalMachine(), L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                        KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
      continue;
    for (const wchar_t* name : {L"ProgramFilesDir", L"ProgramFilesDir (x86)", L"ProgramW6432Dir"}) {
      wchar_t value[MAX_PATH + 1] = {};
      ::DWORD type = 0, size = sizeof value - sizeof(wchar_t);
      if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<::BYTE*>(value), &size) ==
              ERROR_SUCCESS &&
          type == REG_SZ)
        folders.push_back(Narrow(value));
    }
    ::RegCloseKey(key);
  }
  folders.push_back(WindowsDirectory());
  return folders;
}

bool KeepsPermissions(const std::wstring& path) {
  wchar_t volume[MAX_PATH + 1] = {};
  if (!::GetVolumePathNameW(path.c_str(), volume, MAX_PATH)) return true;
  ::DWORD flags = 0;
  if (!::GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) return true;
  return (flags & FILE_PERSISTENT_ACLS) != 0;
}

constexpr ::DWORD kAdd = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
constexpr ::DWORD kRemoveEntries = FILE_DELETE_CHILD;
constexpr ::DWORD kRemove = DELETE;
constexpr ::DWORD kChangeRights = WRITE_DAC | WRITE_OWNER;

}  // namespace

bool GetFolderSecurity(const std::string& path, FolderSecurity& security) {
  security = FolderSecurity{};
  const ::DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::SetLastError(ERROR_DIRECTORY);
    return false;
  }
  const std::wstring wide = Wide(path);
  security.permissions = KeepsPermissions(wide);
  for (const std::string& folder : SystemFolders())
    if (SameFile(path, folder)) security.system_folder = true;

  ::PSID owner = nullptr;
  ::PACL dacl = nullptr;
  ::PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring named = wide;
  ::DWORD error = ::GetNamedSecurityInfoW(named.data(), SE_FILE_OBJECT,
                                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                          nullptr, &dacl, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) {
    ::SetLastError(error);
    return false;
  }
  security.owner_trusted = win32::TrustedAccount(owner);
  ::DWORD others = 0;
  if (!dacl) {
    others = GENERIC_ALL;  // no DACL: everyone may do everything
  } else {
    for (::DWORD i = 0; i < dacl->AceCount; ++i) {
      void* entry = nullptr;
      if (!::GetAce(dacl, i, &entry)) continue;
      auto* header = static_cast<::ACE_HEADER*>(entry);
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) continue;
      auto* allowed = static_cast<::ACCESS_ALLOWED_ACE*>(entry);
      if (!win32::TrustedAccount(reinterpret_cast<::PSID>(&allowed->SidStart))) others |= allowed->Mask;
    }
  }
  ::GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  ::MapGenericMask(&others, &mapping);
  security.others_may_add = (others & kAdd) != 0;
  security.others_may_remove_entries = (others & kRemoveEntries) != 0;
  security.others_may_remove = (others & kRemove) != 0;
  security.others_may_change_rights = (others & kChangeRights) != 0;

  ::SECURITY_DESCRIPTOR_CONTROL control = 0;
  ::DWORD revision = 0;
  security.locked = dacl && ::GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                    (control & SE_DACL_PROTECTED) && security.owner_trusted &&
                    !(others & (kAdd | kRemoveEntries | kRemove | kChangeRights));
  ::LocalFree(descriptor);
  return true;
}

}  // namespace win
