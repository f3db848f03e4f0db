// Starting programs and finding windows are user32's and kernel32's own.
#include "win/process.h"

// clang-format off: the Windows headers come last, then the undef header (see undef_windows.h)
#include <windows.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace win {

UINT WinExec(const std::string& command_line, UINT show_command) {
  return ::WinExec(command_line.c_str(), show_command);
}

HWND FindWindowA(const char* class_name, const char* title) {
  return reinterpret_cast<HWND>(::FindWindowA(class_name, title));
}

}  // namespace win
