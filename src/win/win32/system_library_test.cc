// The Windows program's own DLL loads come from the system folder, whatever the process's search: by
// full path where the search cannot be restricted, and through the restricted search where it can.
#include "win/win32/system_library.h"

#include <gtest/gtest.h>

#include <string>

#include "win/win32/windows_api.h"

namespace win::win32 {
namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(::towlower(c));
  return text;
}

std::wstring SystemPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  return Lower(std::wstring(folder, length) + L"\\" + name);
}

std::wstring PathOf(HMODULE module) {
  wchar_t path[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
  return Lower(std::wstring(path, length));
}

TEST(SystemLibrary, LoadsTheSystemFoldersDllOrNothing) {
  for (auto load : {&LoadFromSystemFolder, &LoadSystemLibrary}) {
    HMODULE gdiplus = load(L"gdiplus.dll");
    ASSERT_NE(gdiplus, nullptr);
    EXPECT_EQ(PathOf(gdiplus), SystemPath(L"gdiplus.dll"));
    ::FreeLibrary(gdiplus);
    EXPECT_EQ(load(L"no-such-library.dll"), nullptr);
  }
  // A name that does not fit a path in the system folder is refused, never cut short.
  EXPECT_EQ(LoadFromSystemFolder(std::wstring(MAX_PATH, L'x').c_str()), nullptr);
}

}  // namespace
}  // namespace win::win32
