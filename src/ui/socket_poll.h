// Asks the socket layer which of the application's socket watches are ready, and hands each ready one
// to SocketReady (which drops the watch and posts its message: no handler runs here). Blocks up to
// `timeout_ms` (0: not at all, -1: until one is ready) when some watch is there.
#pragma once

#include <cstdint>
#include <optional>

namespace ui {

class TApplication;

// True when some watch was ready. `only`: look at the watches on that socket alone (a backend whose
// loop reported one descriptor).
bool PollSocketWatches(TApplication& app, int timeout_ms, std::optional<std::uintptr_t> only = std::nullopt);

}  // namespace ui
