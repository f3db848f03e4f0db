// A number's lower-case hexadecimal digits, zero-padded to a width: how error codes, registry values
// and unique names spell numbers. Built on std::to_chars, not printf, so that the Windows program links
// no printf engine (with its floating-point half, some 25 KB of setup.exe).
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace win {

inline std::string Hex(std::uint64_t value, std::size_t width = 0) {
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  std::string out(digits, end);
  if (out.size() < width) out.insert(0, width - out.size(), '0');
  return out;
}

}  // namespace win
