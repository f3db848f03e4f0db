// The program's entry point and its load configuration: what keeps a DLL planted beside setup.exe (a
// Downloads folder) from running as administrator.
//
// The DLL search is restricted here, before the C runtime starts: the runtime's start-up runs the
// static constructors of the program and of the libraries linked in (libstdc++, libgcc), and any of
// them, now or after a change, could load a DLL; an early constructor would still be ordered against
// theirs by priority only. The entry point runs after the loader has mapped the import table's DLLs
// (system DLLs that Windows always takes from its own folder, which scripts/check-win32.sh holds to)
// and before any code of ours or of the runtime. Then it hands over to the runtime's own entry point.
//
// Where the system lacks the call that restricts the search (Vista and 7 without the update that added
// it), the program's own folder would stay in the search for whatever the system's DLLs load later: the
// program says so and ends before any window.
//
// The load configuration carries DependentLoadFlags: from Windows 10 version 1607 on, the loader takes
// the dependencies of the imported system DLLs from the system folder too, and never from the program's.
// MinGW's linker has no switch for it: the structure is defined here as _load_config_used.
#include <cstddef>

#include "win/win32/system_library.h"

#include "win/win32/windows_api.h"

// The header names DependentLoadFlags Reserved1 still; the loader reads it at the place checked here.
static_assert(offsetof(IMAGE_LOAD_CONFIG_DIRECTORY, Reserved1) == (sizeof(void*) == 8 ? 78 : 54));
static_assert(sizeof(IMAGE_LOAD_CONFIG_DIRECTORY) == (sizeof(void*) == 8 ? 112 : 72));

namespace {

constexpr IMAGE_LOAD_CONFIG_DIRECTORY LoadConfig() {
  IMAGE_LOAD_CONFIG_DIRECTORY config{};
  config.Size = sizeof config;
  config.Reserved1 = LOAD_LIBRARY_SEARCH_SYSTEM32;  // DependentLoadFlags
  return config;
}

}  // namespace

extern "C" {

// The loader reads it before any code runs: data in the file, never set up at run time. Size is the
// structure of this architecture up to the safe-exception-handler fields, which stay empty (no table:
// the image makes no claim about its handlers, as without a load configuration). Debian 12's linker
// does not point the image's directory at it: scripts/pe-load-config.py does, after the link.
extern const IMAGE_LOAD_CONFIG_DIRECTORY _load_config_used;
constinit const IMAGE_LOAD_CONFIG_DIRECTORY _load_config_used = LoadConfig();

int WinMainCRTStartup();  // the C runtime's entry point of a GUI program

// The loader calls it with no arguments; on i686 the stack it gets is 4-byte aligned.
#if defined(__i386__)
__attribute__((force_align_arg_pointer))
#endif
int SetupEntry() {
  if (!win::win32::RestrictDllSearch()) win::win32::RefuseToRunUnrestricted();
  // Referenced here so that --gc-sections keeps it: no code reads it.
  asm volatile("" : : "r"(&_load_config_used));
  return WinMainCRTStartup();
}

}  // extern "C"
