// The ANSI code page is the system's (CP_ACP); UTF-8 is what the host side of a string would use.
#include "win/codepage.h"

#include "win/win32/windows_api.h"

namespace win {
namespace {

std::u16string Widen(::UINT code_page, const std::string& text) {
  if (text.empty()) return {};
  int n = ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0)
    ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()),
                          reinterpret_cast<wchar_t*>(wide.data()), n);
  return wide;
}

std::string Narrow(::UINT code_page, const std::u16string& input, bool* used_default_char = nullptr) {
  if (used_default_char) *used_default_char = false;
  if (input.empty()) return {};
  std::u16string text = input;
  if (code_page != CP_UTF8) {
    // A character outside the BMP is one character: one '?' as on Windows, where Wine gives two.
    std::u16string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
      bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                  text[i + 1] <= 0xDFFF;
      joined += pair ? u'\uFFFF' : text[i];  // a noncharacter no code page holds
      if (pair) ++i;
    }
    text = joined;
  }
  // The code page's best-fit substitutions would change letters; characters it lacks become '?'.
  const ::DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = code_page == CP_UTF8 ? nullptr : "?";
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  int n = ::WideCharToMultiByte(code_page, flags, wide, static_cast<int>(text.size()), nullptr, 0, fallback,
                                nullptr);
  std::string narrow(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  // The system refuses to say for UTF-8, which lacks nothing.
  ::BOOL used = FALSE;
  ::BOOL* used_slot = code_page == CP_UTF8 ? nullptr : &used;
  if (n > 0)
    ::WideCharToMultiByte(code_page, flags, wide, static_cast<int>(text.size()), narrow.data(), n, fallback,
                          used_slot);
  if (used_default_char) *used_default_char = used != FALSE;
  return narrow;
}

}  // namespace

std::string AnsiToUtf8(const std::string& ansi) { return Narrow(CP_UTF8, Widen(CP_ACP, ansi)); }

std::string Utf8ToAnsi(const std::string& utf8, bool* lost) {
  return Narrow(CP_ACP, Widen(CP_UTF8, utf8), lost);
}

std::u16string MultiByteToWideChar(UINT code_page, const std::string& text) { return Widen(code_page, text); }

std::string WideCharToMultiByte(UINT code_page, const std::u16string& text, bool* used_default_char) {
  return Narrow(code_page, text, used_default_char);
}

bool IsDBCSLeadByte(BYTE c) { return ::IsDBCSLeadByteEx(CP_ACP, c) != 0; }

}  // namespace win
