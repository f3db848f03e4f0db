// The system's own name lookup as an off-line machine answers it: no name resolves, and no server is
// asked. The installer's test programs link it in place of the system's (src/win/*/system_resolver.cc):
// the names they look up are in the root's hosts file, and one that is not must send nothing off the
// machine.
#include "win/winsock.h"

namespace win {

bool SystemResolveHostName(const std::string&, std::uint32_t&) {
  WSASetLastError(WSAHOST_NOT_FOUND);
  return false;
}

}  // namespace win
