// The portable half of codepage.h: Windows-1252 case folding and comparison, the same on every
// implementation (the conversions at the host's boundary are per-OS).
#include "win/codepage.h"

namespace win {
namespace {

unsigned char Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  // The Windows-1252 letters: à..þ (less ÷) fold onto À..Þ; š, œ, ž, ÿ onto Š, Œ, Ž, Ÿ.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

}  // namespace

std::size_t CharNext(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  return IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < text.size() ? at + 2 : at + 1;
}

std::string CharUpperA(std::string_view text) {
  std::string upper(text);
  for (std::size_t i = 0, next; i < upper.size(); i = next) {
    next = CharNext(upper, i);
    if (next == i + 1) upper[i] = static_cast<char>(Upper(static_cast<unsigned char>(upper[i])));
  }
  return upper;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0, next; i < a.size(); i = next) {
    next = CharNext(a, i);
    if (next != CharNext(b, i)) return false;  // one character against the start of another
    if (next == i + 1 ? Upper(static_cast<unsigned char>(a[i])) != Upper(static_cast<unsigned char>(b[i]))
                      : a.substr(i, 2) != b.substr(i, 2))
      return false;
  }
  return true;
}

}  // namespace win
