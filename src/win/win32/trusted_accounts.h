// Whether an account (a SID) is one the installation's folders may belong to without anyone else
// being able to change them: SYSTEM, the Administrators, the system's own installer account
// (TrustedInstaller, which owns the Windows folder) or the user this process runs as. Reads the
// process's token once; runs no handlers.
#pragma once

namespace win::win32 {

// `sid` is a PSID. The creator owner and the owner's rights count as trusted: they stand for the
// owner, which is judged on its own.
bool TrustedAccount(void* sid);

}  // namespace win::win32
