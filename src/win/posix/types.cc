// The last error of each thread, as GetLastError/SetLastError keep it.
#include "win/types.h"

namespace win {
namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
}

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) { last_error = code; }

}  // namespace win
