// The system's own name lookup (ws2_32's getaddrinfo), the last that ResolveHostName consults. In a
// file of its own: a test program links an off-line resolver in its place (tests/support).
#include "win/winsock.h"

// clang-format off: the Windows headers come last, then the undef header (see undef_windows.h)
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace win {

bool SystemResolveHostName(const std::string& name, std::uint32_t& address) {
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

}  // namespace win
