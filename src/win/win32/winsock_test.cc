// What only the Windows implementation of the sockets has: sockets whose handles the programs this one
// starts do not inherit, also on a Windows that refuses the flag asking for that.
#include "win/winsock.h"

#include <gtest/gtest.h>

#include <string>

#include "support/win32/loopback_server.h"
#include "win/win32/tcp_socket.h"

#include "win/win32/windows_api.h"

namespace {

TEST(WinsockWin32, SocketsAreNotInheritedAndConnectWithOrWithoutTheFlag) {
  testing_support::LoopbackServer server("127.0.0.1");
  win::WSADATA data;
  ASSERT_EQ(win::WSAStartup(0x0101, &data), 0);  // version 1.1
  // TcpSocket asks for the flag; a Windows that refuses it gets the socket made without it.
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the flag refused" : "the flag taken");
    win::SOCKET s = refused ? win::win32::TcpSocketWithoutTheFlag() : win::TcpSocket();
    ASSERT_NE(s, ~win::SOCKET{0});  // INVALID_SOCKET
    DWORD flags = 0;
    ASSERT_TRUE(::GetHandleInformation(reinterpret_cast<HANDLE>(s), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
    // The notice still goes out over it.
    int started = win::Connect(s, 0x7F000001, server.port());
    EXPECT_TRUE(started == 0 || win::WSAGetLastError() == 10035);  // WSAEWOULDBLOCK: under way
    ASSERT_TRUE(server.Accept());
    for (int i = 0; i < 100 && win::SocketError(s) == 0 && win::send(s, "hello\r\n", 7, 0) != 7; ++i)
      ::Sleep(20);
    EXPECT_EQ(server.Read(7), "hello\r\n");
    win::closesocket(s);
    server.Reset();
  }
  win::WSACleanup();
}

}  // namespace
