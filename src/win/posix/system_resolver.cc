// The system's own name lookup (the host's resolver), the last that ResolveHostName consults. In a
// file of its own: a test program links an off-line resolver in its place (tests/support).
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include "win/winsock.h"

namespace win {

bool SystemResolveHostName(const std::string& name, std::uint32_t& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int status = getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (status != 0) {
    WSASetLastError(status == EAI_AGAIN  ? WSATRY_AGAIN
                    : status == EAI_FAIL ? WSANO_RECOVERY
                                         : WSAHOST_NOT_FOUND);
    return false;
  }
  address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return true;
}

}  // namespace win
