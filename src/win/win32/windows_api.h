// The Windows headers, included the house way by the files of src/*/win32 and tests/support/win32: as
// the last include of a .cc file, after every header of ours (whose names the Windows headers define
// as macros), lean and without min/max (WIN32_LEAN_AND_MEAN and NOMINMAX come from the build), Winsock 2
// before <windows.h>, and the colliding macros dropped at the end (undef_windows.h). The format check
// keeps it last (.clang-format); its own order is kept as written.
#pragma once

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include "win/win32/undef_windows.h"
// clang-format on
