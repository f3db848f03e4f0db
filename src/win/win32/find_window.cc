// Finding a top-level window by title is user32's own.
#include "win/find_window.h"

#include "win/win32/windows_api.h"

namespace win {

HWND FindWindowA(const char* class_name, const char* title) {
  return reinterpret_cast<HWND>(::FindWindowA(class_name, title));
}

}  // namespace win
