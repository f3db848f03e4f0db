// The last error is the system's own slot: what a Windows call left there is what GetLastError tells.
#include "win/types.h"

#include "win/win32/windows_api.h"

namespace win {

DWORD GetLastError() { return ::GetLastError(); }
void SetLastError(DWORD code) { ::SetLastError(code); }

}  // namespace win
