// Starting programs is kernel32's own.
#include "win/process.h"

// clang-format off: the Windows headers come last, then the undef header (see undef_windows.h)
#include <windows.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace win {

UINT WinExec(const std::string& command_line, UINT show_command) {
  return ::WinExec(command_line.c_str(), show_command);
}

}  // namespace win
