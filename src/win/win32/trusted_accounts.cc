// The accounts trusted with the installation's folders: SYSTEM, the Administrators, the system's own
// installer account and this process's user.
#include "win/win32/trusted_accounts.h"

#include <vector>

#include "win/win32/windows_api.h"

namespace win::win32 {
namespace {

// The SID of this process's user, copied out of its token (empty when the token cannot be read).
const std::vector<unsigned char>& ProcessUser() {
  static const std::vector<unsigned char> user = [] {
    std::vector<unsigned char> sid;
    ::HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return sid;
    std::vector<unsigned char> buffer(256);
    ::DWORD size = 0;
    bool ok =
        ::GetTokenInformation(token, TokenUser, buffer.data(), static_cast<::DWORD>(buffer.size()), &size);
    if (!ok && ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
      buffer.resize(size);
      ok = ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    }
    ::CloseHandle(token);
    // The token's answer points into its buffer: the SID itself is kept, not the answer.
    ::PSID found = ok ? reinterpret_cast<const ::TOKEN_USER*>(buffer.data())->User.Sid : nullptr;
    if (found && ::IsValidSid(found)) {
      sid.resize(::GetLengthSid(found));
      if (!::CopySid(static_cast<::DWORD>(sid.size()), sid.data(), found)) sid.clear();
    }
    return sid;
  }();
  return user;
}

// The system's own installer account, NT SERVICE\TrustedInstaller, which owns the system's folders.
bool IsInstallerAccount(::PSID sid) {
  ::SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  ::PSID installer = nullptr;
  if (!::AllocateAndInitializeSid(&nt, 6, 80, 956008885u, 3418522649u, 1831038044u, 1853292631u, 2271478464u,
                                  0, 0, &installer))
    return false;
  const bool same = ::EqualSid(sid, installer) != 0;
  ::FreeSid(installer);
  return same;
}

}  // namespace

bool TrustedAccount(void* sid) {
  if (!sid || !::IsValidSid(sid)) return false;
  // The creator owner and the owner's rights stand for the owner, judged on its own.
  for (::WELL_KNOWN_SID_TYPE kind :
       {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinCreatorOwnerSid, WinCreatorOwnerRightsSid})
    if (::IsWellKnownSid(sid, kind)) return true;
  if (IsInstallerAccount(sid)) return true;
  const std::vector<unsigned char>& user = ProcessUser();
  return !user.empty() && ::EqualSid(sid, const_cast<unsigned char*>(user.data()));
}

}  // namespace win::win32
