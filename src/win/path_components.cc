/*
 * Splits a path into its names at each '\\' or '/' byte, leaving out empty names, and tells which
 * characters a name may not hold.
 */
#include <cstring>

#include "win/paths.h"

namespace win {

std::vector<std::string> PathComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// strchr finds the string's terminator when given 0, hence the c != 0 test; 0 is still forbidden
// through c < 0x20.
bool IsForbiddenInName(unsigned char c) {
  return c < 0x20 || (c != 0 && std::strchr("<>:\"|?*", c) != nullptr);
}

}  // namespace win
