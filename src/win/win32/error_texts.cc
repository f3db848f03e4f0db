// The texts of the result and error codes (SystemErrorMessage, win/com.h): the system's own,
// FormatMessageA on its message tables, in the user's language. The one place this side makes them.
#include <cstdint>
#include <string>

#include "win/com.h"

// clang-format off: the Windows headers come last, then the undef header (see undef_windows.h)
#include <windows.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace win {
namespace {

std::string FormatSystemMessage(DWORD code) {
  char text[1024];
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, text, sizeof text, nullptr);
  // The system ends its texts with a line end (and some with spaces before it).
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
    --length;
  return std::string(text, length);
}

}  // namespace

std::string SystemErrorMessage(HRESULT hr) {
  auto code = static_cast<std::uint32_t>(hr);
  std::string text = FormatSystemMessage(code);
  // A system whose tables hold the Win32 error but not the result code that wraps it.
  constexpr std::uint32_t kFacilityWin32Failure = 0x80070000;
  if (text.empty() && (code & 0xFFFF0000u) == kFacilityWin32Failure)
    text = FormatSystemMessage(code & 0xFFFF);
  return text;
}

}  // namespace win
