// The tests' loopback TCP server (see tests/support/loopback_server.h) on Windows Sockets: the same
// interface, its own start of the library for its lifetime. Test support only; not in the installer.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

class LoopbackServer {
 public:
  static constexpr int kWaitLimitMs = 5000;

  explicit LoopbackServer(const std::string& ip, std::uint16_t port = 0, bool listen = true);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  const std::string& ip() const { return ip_; }
  std::uint16_t port() const { return port_; }
  std::string port_text() const { return std::to_string(port_); }

  void SetReceiveBuffer(int bytes);
  bool ConnectionPending() const { return Readable(fd_, 0); }
  bool Accept();
  std::string Read(std::size_t count);
  std::string ReadAvailable();
  bool Quiet() const { return !Readable(peer_, 0); }
  bool PeerClosed();
  void Write(const std::string& bytes);
  void Reset();
  void Close();

  static bool Readable(std::uintptr_t socket, int timeout_ms);

 private:
  static constexpr std::uintptr_t kNone = ~std::uintptr_t{0};
  std::string ip_;
  std::uintptr_t fd_ = kNone;
  std::uintptr_t peer_ = kNone;
  std::uint16_t port_ = 0;
};

}  // namespace testing_support
