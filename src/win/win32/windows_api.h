// <windows.h> included the house way by the files of src/*/win32 and tests/support/win32 that need
// nothing more of the system's headers: as the last include of a file, after every header of ours (whose
// names the Windows headers define as macros), lean and without min/max (WIN32_LEAN_AND_MEAN and NOMINMAX
// come from the build), and the colliding macros dropped at once (undef_windows.h). The format check keeps
// it last (.clang-format). A file that needs Winsock, the shell's or GDI+'s headers writes its own block
// in the same order: Winsock's macros (INVALID_SOCKET, POLLWRNORM) would cover our socket constants in
// files that name them, so they come only where they are used.
#pragma once

// clang-format off
#include <windows.h>
#include "win/win32/undef_windows.h"
// clang-format on
