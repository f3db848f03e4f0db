#include "win/win32/program_resource.h"

#include "win/win32/windows_api.h"

namespace win::win32 {

bool ProgramResource(const wchar_t* name, std::string_view& bytes) {
  // The resource stays mapped with the image for the life of the process: nothing to free.
  HRSRC found = ::FindResourceW(nullptr, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!found) return false;
  HGLOBAL loaded = ::LoadResource(nullptr, found);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return false;
  bytes = std::string_view(static_cast<const char*>(data), ::SizeofResource(nullptr, found));
  return true;
}

}  // namespace win::win32
