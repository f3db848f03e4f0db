// The portable half of registry.h: the checks of key and value names (the registry's own rules, which
// the emulation's hive reader applies too), and the detail behind ERROR_BADDB, kept per thread beside
// the last error.
#include "win/registry.h"

#include <utility>

namespace win {
namespace {

thread_local RegistryFault last_fault;

constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxKeyDepth = 512;  // levels below the root, as Windows allows

}  // namespace

RegistryFault RegLastFault() { return last_fault; }
void RegSetLastFault(RegistryFault fault) { last_fault = std::move(fault); }

bool IsValidKeyPath(std::string_view path) {
  if (path.empty()) return true;
  size_t start = 0;
  for (size_t depth = 1; depth <= kMaxKeyDepth; ++depth) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(start, end - start);
    if (component.empty() || component.size() > kMaxKeyNameLength) return false;
    for (char c : component) {
      if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    if (end == path.size()) return true;
    start = end + 1;
  }
  return false;  // deeper than a registry nests keys
}

bool IsValidValueName(std::string_view name) {
  return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

LONG CheckSubKeyName(std::string_view sub_key, std::string_view& path) {
  std::string_view rel = sub_key;
  if (!rel.empty() && rel.front() == '\\') return ERROR_BAD_PATHNAME;
  if (!rel.empty() && rel.back() == '\\') rel.remove_suffix(1);
  // Two trailing separators leave one: an empty last component, like two in a row inside.
  if (!rel.empty() && (rel.back() == '\\' || rel.find("\\\\") != std::string_view::npos))
    return ERROR_BAD_PATHNAME;
  if (!IsValidKeyPath(rel)) return ERROR_INVALID_PARAMETER;
  path = rel;
  return ERROR_SUCCESS;
}

LONG CheckValueName(std::string_view name) {
  constexpr std::size_t kMaxValueNameLength = 16383;  // the registry's own limit
  return IsValidValueName(name) && name.size() <= kMaxValueNameLength ? ERROR_SUCCESS
                                                                      : ERROR_INVALID_PARAMETER;
}

}  // namespace win
