/*
 * Implements the loopback TCP server on Windows Sockets. The constructor starts the library, binds
 * (and, if asked, listens) and reads back the port. Accept then takes a single peer, which the
 * read, write and close calls use. Each wait for input goes through Readable, a select with a
 * timeout, so no single wait lasts longer than its limit.
 */
#include "support/win32/loopback_server.h"

#include <algorithm>
#include <stdexcept>

// clang-format off: the Windows headers come last, then the undef header (see undef_windows.h)
#include <winsock2.h>
#include <ws2tcpip.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace testing_support {

LoopbackServer::LoopbackServer(const std::string& ip, std::uint16_t port, bool listen) : ip_(ip) {
  ::WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
  fd_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ::sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  if (::inet_pton(AF_INET, ip.c_str(), &at.sin_addr) != 1) throw std::runtime_error("bad address " + ip);
  // With listen false the socket is only bound, which holds the port without accepting anyone.
  if (::bind(fd_, reinterpret_cast<::sockaddr*>(&at), sizeof at) != 0 || (listen && ::listen(fd_, 8) != 0)) {
    ::closesocket(fd_);
    ::WSACleanup();
    throw std::runtime_error("cannot bind " + ip + ":" + std::to_string(port));
  }
  int size = sizeof at;
  ::getsockname(fd_, reinterpret_cast<::sockaddr*>(&at), &size);
  // Port 0 lets the system pick a free port; getsockname reads back the one it chose.
  port_ = ntohs(at.sin_port);
}

LoopbackServer::~LoopbackServer() {
  if (peer_ != kNone) ::closesocket(peer_);
  ::closesocket(fd_);
  ::WSACleanup();
}

void LoopbackServer::SetReceiveBuffer(int bytes) {
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

bool LoopbackServer::Accept() {
  if (!Readable(fd_, kWaitLimitMs)) return false;
  ::SOCKET s = ::accept(fd_, nullptr, nullptr);
  // A failed accept leaves kNone, so later calls see no peer.
  peer_ = s == INVALID_SOCKET ? kNone : s;
  return peer_ != kNone;
}

std::string LoopbackServer::Read(std::size_t count) {
  std::string bytes;
  char buffer[4096];
  while (bytes.size() < count && Readable(peer_, kWaitLimitMs)) {
    // It asks for no more than is still wanted, leaving later bytes in the socket. For example,
    // Read(10) with only 4 bytes sent returns those 4 after a quiet kWaitLimitMs.
    int n = ::recv(peer_, buffer, static_cast<int>(std::min(sizeof buffer, count - bytes.size())), 0);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::string LoopbackServer::ReadAvailable() {
  std::string bytes;
  char buffer[65536];
  // A zero timeout drains only what is already queued and never waits.
  while (Readable(peer_, 0)) {
    int n = ::recv(peer_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

bool LoopbackServer::PeerClosed() {
  char buffer[4096];
  while (Readable(peer_, kWaitLimitMs)) {
    int n = ::recv(peer_, buffer, sizeof buffer, 0);
    // A result of 0 is an orderly close and a negative one an error; both count as closed. Any
    // data that arrives first is read and dropped.
    if (n <= 0) return true;
  }
  return false;
}

void LoopbackServer::Write(const std::string& bytes) {
  ::send(peer_, bytes.data(), static_cast<int>(bytes.size()), 0);
}

// A zero-timeout linger makes closesocket abort the connection with a reset, where Close ends it
// in order.
void LoopbackServer::Reset() {
  ::linger hard{1, 0};
  ::setsockopt(peer_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
  ::closesocket(peer_);
  peer_ = kNone;
}

void LoopbackServer::Close() {
  ::closesocket(peer_);
  peer_ = kNone;
}

bool LoopbackServer::Readable(std::uintptr_t socket, int timeout_ms) {
  // With no peer (before Accept or after Close or Reset), this returns false without calling
  // select.
  if (socket == kNone) return false;
  ::fd_set set;
  FD_ZERO(&set);
  FD_SET(static_cast<::SOCKET>(socket), &set);
  ::timeval wait{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  // For example, 5000 ms becomes 5 s and 0 µs; a result above 0 means the socket has input or a
  // pending connection.
  return ::select(0, &set, nullptr, nullptr, &wait) > 0;
}

}  // namespace testing_support
