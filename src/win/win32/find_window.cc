// Finding a top-level window by title is user32's own.
#include "win/find_window.h"

// clang-format off: the Windows headers come last, then the undef header (see undef_windows.h)
#include <windows.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace win {

HWND FindWindowA(const char* class_name, const char* title) {
  return reinterpret_cast<HWND>(::FindWindowA(class_name, title));
}

}  // namespace win
