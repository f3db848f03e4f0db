// The portable half of registry.h: the detail behind ERROR_BADDB, kept per thread beside the last
// error.
#include "win/registry.h"

#include <utility>

namespace win {
namespace {
thread_local RegistryFault last_fault;
}

RegistryFault RegLastFault() { return last_fault; }
void RegSetLastFault(RegistryFault fault) { last_fault = std::move(fault); }

}  // namespace win
