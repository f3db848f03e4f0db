// The portable half of registry.h: the checks of key and value names, and the detail behind
// ERROR_BADDB, kept per thread beside the last error.
#include "win/registry.h"

#include <utility>

#include "win/registry_text.h"

namespace win {
namespace {
thread_local RegistryFault last_fault;
}

RegistryFault RegLastFault() { return last_fault; }
void RegSetLastFault(RegistryFault fault) { last_fault = std::move(fault); }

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
