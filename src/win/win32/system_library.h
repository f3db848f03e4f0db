// Where the Windows program takes its DLLs from. It runs as administrator from wherever it was
// downloaded, so a DLL left beside it must never load: the search is restricted to the system folder
// before anything can load a DLL, and every DLL the program loads itself comes from there. Neither
// blocks beyond the loader; neither runs handlers.
#pragma once

struct HINSTANCE__;  // <windows.h>'s HMODULE, which this header does not include

namespace win::win32 {

// Restricts this process's DLL search to the system folder: SetDefaultDllDirectories when the system
// has it (Windows 8, and Vista and 7 with the update that added it); else SetDllDirectoryW(L"") drops
// the current folder, and LoadSystemLibrary loads by full path, since the program's own folder stays
// in the search there. Call it first, before any window, component-object or socket call.
void RestrictDllSearch();

// The system DLL `name` ("gdiplus.dll"), never a file of that name elsewhere: a side-by-side assembly
// when the program's manifest names one (the common controls, version 6), else the system folder's.
// nullptr when it does not load.
HINSTANCE__* LoadSystemLibrary(const wchar_t* name);

// The fallback's way: `name` by its full path in the system folder (nullptr when it does not load).
HINSTANCE__* LoadFromSystemFolder(const wchar_t* name);

}  // namespace win::win32
