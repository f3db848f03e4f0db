// The portable half of paths.h: splitting Windows paths at their separators and the characters a
// name may not hold, the same on every implementation (resolving a path is per-OS).
#include "win/paths.h"

#include <cstring>

#include "win/codepage.h"

namespace win {
namespace {

// A separator is a character of its own, never the trail byte of a two-byte one.
bool IsSeparatorAt(std::string_view path, std::size_t at, std::size_t next) {
  return next == at + 1 && (path[at] == '\\' || path[at] == '/');
}

}  // namespace

std::vector<std::string> PathComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0, next; i < path.size(); i = next) {
    next = CharNext(path, i);
    if (IsSeparatorAt(path, i, next)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.append(path, i, next - i);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::size_t RootLength(std::string_view path) {
  auto separator = [&](std::size_t at) { return at < path.size() && (path[at] == '\\' || path[at] == '/'); };
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return separator(2) ? 3 : 2;
  if (!separator(0) || !separator(1)) return 0;
  // "\\server\share": two names, each ended by a separator (by characters: a trail byte never is one).
  std::size_t at = 2;
  for (int name = 0; name < 2; ++name) {
    const std::size_t start = at;
    while (at < path.size()) {
      std::size_t next = CharNext(path, at);
      if (IsSeparatorAt(path, at, next)) break;
      at = next;
    }
    const std::string_view part = path.substr(start, at - start);
    if (part.empty() || (name == 0 && (part == "." || part == "?"))) return 0;
    if (name == 0 && at == path.size()) return 0;  // a server without a share
    if (at < path.size()) ++at;                    // the separator after the name
  }
  return at;
}

bool IsForbiddenInName(unsigned char c) {
  return c < 0x20 || (c != 0 && std::strchr("<>:\"|?*", c) != nullptr);
}

std::size_t FindForbiddenInName(std::string_view text, std::size_t from) {
  for (std::size_t i = from, next; i < text.size(); i = next) {
    next = CharNext(text, i);
    if (next == i + 1 && IsForbiddenInName(static_cast<unsigned char>(text[i]))) return i;
  }
  return std::string_view::npos;
}

std::size_t FindLastSeparator(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0, next; i < path.size(); i = next) {
    next = CharNext(path, i);
    if (IsSeparatorAt(path, i, next)) last = i;
  }
  return last;
}

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && FindLastSeparator(path) == path.size() - 1;
}

}  // namespace win
