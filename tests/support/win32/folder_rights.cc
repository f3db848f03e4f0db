// The rights read back with GetNamedSecurityInfoW, entry by entry of the DACL. Under Wine the rights
// kept are what maps to the host's mode bits (see the installation folder's tests).
#include "support/folder_rights.h"

#include "win/hex.h"

// The Windows headers come last, <windows.h> first among them, then the undef header (see
// undef_windows.h).
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace testing_support {
namespace {

std::wstring Wide(const std::string& text) {
  int n = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string SidText(::PSID sid) {
  char* text = nullptr;
  if (!::ConvertSidToStringSidA(sid, &text)) return "?";
  std::string result = text;
  ::LocalFree(text);
  return result;
}

bool IsWellKnown(::PSID sid, ::WELL_KNOWN_SID_TYPE type) { return ::IsWellKnownSid(sid, type) != 0; }

}  // namespace

std::vector<std::string> OthersWhoMayChange(const std::string& windows_path) {
  ::PSID owner = nullptr;
  ::PACL dacl = nullptr;
  ::PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(Wide(windows_path).c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
    return {"cannot read the rights of " + windows_path};
  std::vector<std::string> others;
  if (!dacl) others.push_back("no DACL: everyone may do anything");
  // What changes a file or folder: its data or entries, its attributes, its rights, its owner, its end.
  const ::DWORD change = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                         FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                         GENERIC_ALL;
  for (::DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!::GetAce(dacl, i, &entry)) continue;
    auto* header = static_cast<::ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) continue;
    auto* allowed = static_cast<::ACCESS_ALLOWED_ACE*>(entry);
    ::PSID sid = &allowed->SidStart;
    if (IsWellKnown(sid, WinLocalSystemSid) || IsWellKnown(sid, WinBuiltinAdministratorsSid) ||
        (owner && ::EqualSid(sid, owner)))
      continue;
    if (allowed->Mask & change) others.push_back(SidText(sid) + ": 0x" + win::Hex(allowed->Mask, 8));
  }
  ::LocalFree(descriptor);
  return others;
}

// The DACL as text ("D:PAI(A;OICI;FA;;;SY)..."), for the checks of what exactly a folder carries.
std::string DaclText(const std::string& windows_path) {
  ::PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(Wide(windows_path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return "";
  char* text = nullptr;
  std::string result;
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1,
                                                             DACL_SECURITY_INFORMATION, &text, nullptr)) {
    result = text;
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  return result;
}

}  // namespace testing_support
