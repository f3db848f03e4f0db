// Where the Windows program takes its DLLs from. It runs as administrator from wherever it was
// downloaded, so a DLL left beside it must never load: the search is restricted to the system folder
// before anything can load a DLL, and every DLL the program loads itself comes from there. Neither
// blocks beyond the loader; neither runs handlers.
#pragma once

struct HINSTANCE__;  // <windows.h>'s HMODULE, which this header does not include

namespace win::win32 {

// Restricts this process's DLL search to the system folder: SetDefaultDllDirectories when the system
// has it (Windows 8, and Vista and 7 with the update that added it). Returns false where it has not:
// then SetDllDirectoryW(L"") has dropped the current folder, the program's own folder stays in the
// search, and LoadSystemLibrary loads by full path. Call it first, before any window, component-object
// or socket call.
bool RestrictDllSearch();

// Where the search could not be restricted: says so in a system message box (what it loads taken from
// the system folder first) and ends the process. It does not return.
[[noreturn]] void RefuseToRunUnrestricted();

// The system DLL `name` ("gdiplus.dll"), never a file of that name elsewhere: a side-by-side assembly
// when the program's manifest names one (the common controls, version 6), else the system folder's.
// nullptr when it does not load.
HINSTANCE__* LoadSystemLibrary(const wchar_t* name);

// The fallback's way: `name` by its full path in the system folder (nullptr when it does not load).
HINSTANCE__* LoadFromSystemFolder(const wchar_t* name);

}  // namespace win::win32
