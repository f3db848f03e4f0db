// The socket TcpSocket makes where the system refuses WSA_FLAG_NO_HANDLE_INHERIT (Windows before 7 SP1
// answers WSAEINVAL): what only the Windows implementation needs, beside win/winsock.h.
#pragma once

#include "win/winsock.h"

namespace win::win32 {

// A non-blocking TCP socket made without the flag, its handle then kept from the programs this one
// starts all the same. Needs a start in force; INVALID_SOCKET with the system's error on failure.
SOCKET TcpSocketWithoutTheFlag();

}  // namespace win::win32
