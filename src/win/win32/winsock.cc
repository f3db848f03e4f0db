// Windows Sockets are ws2_32's. Name lookups read <Windows directory>\system32\drivers\etc\hosts first,
// as on the emulation: on Windows it is the file the resolver reads anyway, and under Wine (whose
// resolver reads the host's own hosts file) it keeps the installer's lookups the same.
#include "win/winsock.h"

#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <fstream>

#include "win/files.h"
#include "win/hosts_file.h"
#include "win/win32/undef_windows.h"

namespace win {
namespace {

std::atomic<int> failing_startup{0};
std::atomic<int> startups{0};  // ours, for the calls that are ours alone (the name lookups)

bool NotFound() {
  ::WSASetLastError(WSAHOST_NOT_FOUND);
  return false;
}

int FailedWith(int wsa) {
  ::WSASetLastError(wsa);
  return SOCKET_ERROR;
}

bool LookUpHostsFile(const std::string& name, std::uint32_t& address) {
  std::ifstream in(WindowsDirectory() + "\\system32\\drivers\\etc\\hosts");
  return in && FindInHostsFile(in, name, address);
}

bool UnderInvalid(const std::string& name) {
  std::string lower;
  for (char c : name) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  while (!lower.empty() && lower.back() == '.') lower.pop_back();
  const std::string suffix = ".invalid";
  return lower == "invalid" || (lower.size() > suffix.size() &&
                                lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0);
}

}  // namespace

int WSAStartup(std::uint16_t version, WSADATA* data) {
  if (int error = failing_startup.exchange(0)) return error;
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

void FailNextWSAStartupForTests(int error) { failing_startup = error; }

bool ResolveHostName(const std::string& name, std::uint32_t& address) {
  // Every call needs a started library, the lookups in the file too.
  if (startups.load() <= 0) {
    ::WSASetLastError(WSANOTINITIALISED);
    return false;
  }
  if (ParseDottedAddress(name, address)) return true;
  if (name.empty() || name.find('\0') != std::string::npos) return NotFound();
  if (LookUpHostsFile(name, address)) return true;
  if (UnderInvalid(name)) return NotFound();
  ::addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  ::addrinfo* found = nullptr;
  int status = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (status != 0 || !found) {
    ::WSASetLastError(status == WSATRY_AGAIN || status == WSANO_RECOVERY ? status : WSAHOST_NOT_FOUND);
    return false;
  }
  address = ntohl(reinterpret_cast<const ::sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  ::freeaddrinfo(found);
  return true;
}

SOCKET TcpSocket() {
  ::SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return ~SOCKET{0};
  u_long non_blocking = 1;
  if (::ioctlsocket(s, FIONBIO, &non_blocking) != 0) {
    int error = ::WSAGetLastError();
    ::closesocket(s);
    ::WSASetLastError(error);
    return ~SOCKET{0};
  }
  return static_cast<SOCKET>(s);
}

int Connect(SOCKET s, std::uint32_t address, std::uint16_t port) {
  if (address == INADDR_ANY) {
    // The "any" address names no peer; Windows refuses it.
    return FailedWith(startups.load() > 0 ? WSAEADDRNOTAVAIL : WSANOTINITIALISED);
  }
  ::sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(address);
  to.sin_port = htons(port);
  return ::connect(static_cast<::SOCKET>(s), reinterpret_cast<const ::sockaddr*>(&to), sizeof to);
}

int SocketError(SOCKET s) {
  int error = 0;
  int size = sizeof error;
  if (::getsockopt(static_cast<::SOCKET>(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) !=
      0)
    return ::WSAGetLastError();
  return error;
}

int send(SOCKET s, const char* data, int length, int flags) {
  return ::send(static_cast<::SOCKET>(s), data, length, flags);
}

int recv(SOCKET s, char* data, int length, int flags) {
  return ::recv(static_cast<::SOCKET>(s), data, length, flags);
}

int closesocket(SOCKET s) { return ::closesocket(static_cast<::SOCKET>(s)); }

int WSAPoll(WSAPOLLFD* fds, unsigned long count, int timeout_ms) {
  static_assert(sizeof(WSAPOLLFD) == sizeof(::WSAPOLLFD));
  return ::WSAPoll(reinterpret_cast<::WSAPOLLFD*>(fds), count, timeout_ms);
}

}  // namespace win
