#include "ui/socket_poll.h"

#include <vector>

#include "ui/application.h"
#include "win/winsock.h"

namespace ui {

bool PollSocketWatches(TApplication& app, int timeout_ms, std::optional<std::uintptr_t> only) {
  std::vector<win::WSAPOLLFD> fds;
  std::vector<int> ids;
  for (const auto& w : app.SocketWatches()) {
    if (only && w.socket != *only) continue;
    fds.push_back(win::WSAPOLLFD{w.socket, w.events, 0});
    ids.push_back(w.id);
  }
  if (fds.empty()) return false;
  if (win::WSAPoll(fds.data(), static_cast<unsigned long>(fds.size()), timeout_ms) <= 0) return false;
  // Reported from the copies: SocketReady removes the watch from the list being read above.
  bool ready = false;
  for (size_t i = 0; i < fds.size(); ++i)
    if (fds[i].revents) {
      app.SocketReady(ids[i], fds[i].revents);
      ready = true;
    }
  return ready;
}

}  // namespace ui
