#include "win/winsock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <vector>

#include "win/posix/errors.h"

// <poll.h> spells its bits as macros with the Windows names and other values; keep the host's under
// names of their own and let the Windows names mean the Windows bits below.
namespace {
constexpr short kHostIn = POLLIN, kHostOut = POLLOUT, kHostErr = POLLERR, kHostHup = POLLHUP,
                kHostNval = POLLNVAL;
}  // namespace
#undef POLLRDNORM
#undef POLLWRNORM
#undef POLLERR
#undef POLLHUP
#undef POLLNVAL

namespace win {
namespace {

std::atomic<int> startups{0};

// Sets the last error from errno and returns SOCKET_ERROR, for `return Failed();`.
int Failed(int error = errno) {
  WSASetLastError(posix::WsaErrorFromErrno(error));
  return SOCKET_ERROR;
}

int FailedWith(int wsa) {
  WSASetLastError(wsa);
  return SOCKET_ERROR;
}

bool Started() {
  if (startups.load() > 0) return true;
  WSASetLastError(WSANOTINITIALISED);
  return false;
}

// The descriptor behind `s`, or -1 when it cannot be one.
int Descriptor(SOCKET s) { return s > static_cast<SOCKET>(INT_MAX) ? -1 : static_cast<int>(s); }

}  // namespace

bool WinsockStarted() { return Started(); }

int WSAStartup(std::uint16_t version, WSADATA* data) {
  if (!data) return WSAEFAULT;
  const unsigned major = version & 0xFF, minor = version >> 8;
  if (major < 1) return WSAVERNOTSUPPORTED;
  data->wVersion = major == 1 && minor == 0 ? MAKEWORD(1, 0) : MAKEWORD(1, 1);
  data->wHighVersion = MAKEWORD(1, 1);
  data->szDescription = "Windows Sockets 1.1 over POSIX sockets";
  data->szSystemStatus = "Running";
  ++startups;
  return 0;
}

int WSACleanup() {
  int count = startups.load();
  while (count > 0 && !startups.compare_exchange_weak(count, count - 1)) {
  }
  return count > 0 ? 0 : FailedWith(WSANOTINITIALISED);
}

int WSAGetLastError() { return static_cast<int>(GetLastError()); }
void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

SOCKET TcpSocket() {
  if (!Started()) return INVALID_SOCKET;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Failed();
    return INVALID_SOCKET;
  }
  return static_cast<SOCKET>(fd);
}

int Connect(SOCKET s, std::uint32_t address, std::uint16_t port) {
  if (!Started()) return SOCKET_ERROR;
  // The "any" address names no peer (hosts files map names they block to it). The host would take it
  // for this machine and hand the bytes to whatever listens here; Windows refuses it.
  if (address == INADDR_ANY) return FailedWith(WSAEADDRNOTAVAIL);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(address);
  to.sin_port = htons(port);
  if (connect(Descriptor(s), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return 0;
  // An interrupted connect goes on in the background, like one under way.
  return Failed(errno == EINTR ? EINPROGRESS : errno);
}

int SocketError(SOCKET s) {
  if (!Started()) return WSANOTINITIALISED;
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(Descriptor(s), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
    return posix::WsaErrorFromErrno(errno);
  return posix::WsaErrorFromErrno(error);
}

int send(SOCKET s, const char* data, int length, int flags) {
  if (!Started()) return SOCKET_ERROR;
  if (length < 0) return FailedWith(WSAEINVAL);
  if (!data && length > 0) return FailedWith(WSAEFAULT);
  ssize_t sent;
  do {
    sent = ::send(Descriptor(s), data, static_cast<size_t>(length),
                  (flags & MSG_OOB ? MSG_OOB : 0) | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent < 0 ? Failed() : static_cast<int>(sent);
}

int recv(SOCKET s, char* data, int length, int flags) {
  if (!Started()) return SOCKET_ERROR;
  if (length < 0) return FailedWith(WSAEINVAL);
  if (!data && length > 0) return FailedWith(WSAEFAULT);
  int host_flags = MSG_DONTWAIT | (flags & MSG_OOB ? MSG_OOB : 0) | (flags & MSG_PEEK ? MSG_PEEK : 0);
  ssize_t received;
  do {
    received = ::recv(Descriptor(s), data, static_cast<size_t>(length), host_flags);
  } while (received < 0 && errno == EINTR);
  return received < 0 ? Failed() : static_cast<int>(received);
}

int closesocket(SOCKET s) {
  if (!Started()) return SOCKET_ERROR;
  int fd = Descriptor(s);
  if (fd < 0) return FailedWith(WSAENOTSOCK);
  // Linux releases the descriptor even when close reports EINTR; retrying could close another's.
  if (close(fd) != 0 && errno != EINTR) return Failed();
  return 0;
}

int WSAPoll(WSAPOLLFD* fds, unsigned long count, int timeout_ms) {
  if (!Started()) return SOCKET_ERROR;
  if (count == 0 || !fds) return FailedWith(WSAEINVAL);
  std::vector<pollfd> host(count);
  for (unsigned long i = 0; i < count; ++i) {
    host[i].fd = Descriptor(fds[i].fd);
    host[i].events = static_cast<short>((fds[i].events & POLLRDNORM ? kHostIn : 0) |
                                        (fds[i].events & POLLWRNORM ? kHostOut : 0));
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  int ready;
  for (;;) {
    int wait = timeout_ms;
    if (timeout_ms > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    ready = poll(host.data(), host.size(), wait);
    if (ready >= 0 || errno != EINTR) break;
  }
  if (ready < 0) return Failed();
  for (unsigned long i = 0; i < count; ++i) {
    const short r = host[i].revents;
    fds[i].revents = static_cast<short>((r & kHostIn ? POLLRDNORM : 0) | (r & kHostOut ? POLLWRNORM : 0) |
                                        (r & kHostErr ? POLLERR : 0) | (r & kHostHup ? POLLHUP : 0) |
                                        (r & kHostNval ? POLLNVAL : 0));
  }
  return ready;
}

}  // namespace win
