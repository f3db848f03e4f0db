// Finding a top-level window by its title, as FindWindowA does: how the installer tells whether the
// product is already running. Blocks briefly on the display; runs no handlers.
#pragma once

#include <cstdint>

namespace win {

using HWND = std::uintptr_t;

// The first top-level window whose title equals `title` but for case (class is ignored when null). 0
// when there is none, or no display to look on (the emulation looks on the X display).
HWND FindWindowA(const char* class_name, const char* title);

}  // namespace win
