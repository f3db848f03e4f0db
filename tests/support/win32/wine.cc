#include "support/win32/wine.h"

#include "win/win32/windows_api.h"

namespace testing_support {

// Wine's ntdll exports its version; Windows' does not.
bool UnderWine() {
  ::HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace testing_support
