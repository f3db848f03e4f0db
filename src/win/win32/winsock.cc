// Windows Sockets are ws2_32's. Name lookups read <Windows directory>\system32\drivers\etc\hosts first
// (win/winsock.cc), as on the emulation: on Windows it is the file the resolver reads anyway, and under
// Wine (whose resolver reads the host's own hosts file) it keeps the installer's lookups the same.
#include "win/winsock.h"

#include <atomic>

#include "win/win32/tcp_socket.h"

// clang-format off: the Windows headers come last, then the undef header (see undef_windows.h)
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace win {
namespace {

std::atomic<int> startups{0};  // ours, for the calls that are ours alone (the name lookups)

// Every call needs a start of ours first, as the contract says; Wine lets some through (WSAPoll).
bool Started() {
  if (startups.load() > 0) return true;
  ::WSASetLastError(WSANOTINITIALISED);
  return false;
}

int FailedWith(int wsa) {
  ::WSASetLastError(wsa);
  return SOCKET_ERROR;
}

}  // namespace

int WSAStartup(std::uint16_t version, WSADATA* data) {
  if (!data) return WSAEFAULT;
  ::WSADATA system{};
  // Asking for more than 1.1 is granted 1.1, the most this layer offers; the caller checks wVersion.
  const unsigned major = version & 0xFF, minor = version >> 8;
  ::WORD asked = major > 1 || (major == 1 && minor > 1) ? MAKEWORD(1, 1) : version;
  if (int error = ::WSAStartup(asked, &system)) return error;
  data->wVersion = system.wVersion;
  data->wHighVersion = MAKEWORD(1, 1);
  data->szDescription = system.szDescription;
  data->szSystemStatus = system.szSystemStatus;
  ++startups;
  return 0;
}

int WSACleanup() {
  int result = ::WSACleanup();
  if (result == 0) --startups;
  return result;
}
int WSAGetLastError() { return ::WSAGetLastError(); }
void WSASetLastError(int error) { ::WSASetLastError(error); }

bool WinsockStarted() { return Started(); }

namespace {

// `s` made non-blocking; on failure it is closed, the error kept, and the result INVALID_SOCKET.
SOCKET NonBlocking(::SOCKET s) {
  u_long non_blocking = 1;
  // FIONBIO is built from an unsigned expression the header then passes as a long.
  if (::ioctlsocket(s, static_cast<long>(FIONBIO), &non_blocking) != 0) {
    int error = ::WSAGetLastError();
    ::closesocket(s);
    ::WSASetLastError(error);
    return ~SOCKET{0};
  }
  return static_cast<SOCKET>(s);
}

}  // namespace

namespace win32 {

SOCKET TcpSocketWithoutTheFlag() {
  ::SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, 0);
  if (s == INVALID_SOCKET) return ~SOCKET{0};
  ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return NonBlocking(s);
}

}  // namespace win32

SOCKET TcpSocket() {
  if (!Started()) return ~SOCKET{0};
  ::SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  // Windows before 7 SP1 refuses the flag (WSAEINVAL).
  if (s == INVALID_SOCKET) return win32::TcpSocketWithoutTheFlag();
  return NonBlocking(s);
}

int Connect(SOCKET s, std::uint32_t address, std::uint16_t port) {
  if (address == INADDR_ANY) {
    // The "any" address names no peer; Windows refuses it.
    return Started() ? FailedWith(WSAEADDRNOTAVAIL) : SOCKET_ERROR;
  }
  ::sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(address);
  to.sin_port = htons(port);
  return ::connect(static_cast<::SOCKET>(s), reinterpret_cast<const ::sockaddr*>(&to), sizeof to);
}

int SocketError(SOCKET s) {
  if (!Started()) return WSANOTINITIALISED;
  int error = 0;
  int size = sizeof error;
  if (::getsockopt(static_cast<::SOCKET>(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) !=
      0)
    return ::WSAGetLastError();
  return error;
}

// A negative length or a missing buffer fails before the system sees it: Wine took -1 for a length of
// half a megabyte and sent whatever followed the buffer.
int send(SOCKET s, const char* data, int length, int flags) {
  if (!Started()) return SOCKET_ERROR;
  if (length < 0) return FailedWith(WSAEINVAL);
  if (!data && length > 0) return FailedWith(WSAEFAULT);
  return ::send(static_cast<::SOCKET>(s), data, length, flags);
}

int recv(SOCKET s, char* data, int length, int flags) {
  if (!Started()) return SOCKET_ERROR;
  if (length < 0) return FailedWith(WSAEINVAL);
  if (!data && length > 0) return FailedWith(WSAEFAULT);
  return ::recv(static_cast<::SOCKET>(s), data, length, flags);
}

int closesocket(SOCKET s) { return Started() ? ::closesocket(static_cast<::SOCKET>(s)) : SOCKET_ERROR; }

int WSAPoll(WSAPOLLFD* fds, unsigned long count, int timeout_ms) {
  static_assert(sizeof(WSAPOLLFD) == sizeof(::WSAPOLLFD));
  if (!Started()) return SOCKET_ERROR;
  if (count == 0 || !fds) return FailedWith(WSAEINVAL);
  int ready = ::WSAPoll(reinterpret_cast<::WSAPOLLFD*>(fds), count, timeout_ms);
  // A peer's orderly close or a reset leaves nothing to wait for: a read returns at once (0 or the
  // error). Wine reports only POLLHUP or POLLERR then; the contract also says readable.
  for (unsigned long i = 0; ready > 0 && i < count; ++i)
    if ((fds[i].events & POLLRDNORM) && (fds[i].revents & (POLLHUP | POLLERR))) fds[i].revents |= POLLRDNORM;
  return ready;
}

}  // namespace win
