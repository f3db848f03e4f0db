// The DLL search of the Windows program (see system_library.h). Whether the restriction took hold is
// remembered: it decides how LoadSystemLibrary asks for a DLL.
#include "win/win32/system_library.h"

#include <cwchar>

#include "win/win32/windows_api.h"

namespace win::win32 {
namespace {

bool search_restricted = false;  // SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) succeeded

}  // namespace

bool RestrictDllSearch() {
  // Found at run time: Vista and 7 without the update have no such export, and importing it would
  // keep the program from starting there.
  using SetDefault = BOOL(WINAPI*)(DWORD);
  HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  auto set_default = reinterpret_cast<SetDefault>(
      reinterpret_cast<void*>(::GetProcAddress(kernel32, "SetDefaultDllDirectories")));
  search_restricted = set_default && set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!search_restricted) ::SetDllDirectoryW(L"");
  return search_restricted;
}

void RefuseToRunUnrestricted() {
  // The message box draws with the visual styles, which Windows loads by name: loaded here from the
  // system folder first, a file of that name beside setup.exe is never looked for.
  LoadFromSystemFolder(L"uxtheme.dll");
  ::MessageBoxW(nullptr,
                L"Setup cannot run safely on this version of Windows: it lacks the update that lets a "
                L"program load Windows' own files from the Windows folder only (KB2533623).\r\r"
                L"Install the updates Windows offers, then run setup again.",
                L"Setup", MB_OK | MB_ICONERROR);
  ::ExitProcess(1);
}

HINSTANCE__* LoadFromSystemFolder(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length + 1 + std::wcslen(name) >= MAX_PATH) return nullptr;
  path[length] = L'\\';
  std::wcscpy(path + length + 1, name);
  return ::LoadLibraryW(path);
}

HINSTANCE__* LoadSystemLibrary(const wchar_t* name) {
  // A bare name goes through the activation context first (the manifest's common controls, version 6),
  // then, restricted, to the system folder only.
  if (search_restricted) return ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Unrestricted, a bare name would be looked for in the program's folder: only a name that the
  // activation context redirects to its assembly is asked for bare.
  ACTCTX_SECTION_KEYED_DATA redirect{};
  redirect.cbSize = sizeof redirect;
  if (::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name, &redirect))
    return ::LoadLibraryW(name);
  return LoadFromSystemFolder(name);
}

}  // namespace win::win32
