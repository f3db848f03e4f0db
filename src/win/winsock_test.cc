// Windows Sockets over real loopback sockets: start-up counting, the hosts file of a fresh system root,
// connect, send and poll. Each test that listens has a 127.0.0.2x address of its own. Names that must
// not be found end in ".invalid", so that no lookup leaves the machine.
#include "win/winsock.h"

#include <gtest/gtest.h>

#include <csignal>

#include "support/loopback_server.h"
#include "support/temp_root.h"

namespace win {
namespace {

using testing_support::LoopbackServer;
using testing_support::TempRoot;

// Packs four octets into the host-byte-order form that ResolveHostName and Connect use. For
// example, Ip(127, 0, 0, 21) is 127 << 24 | 21, which is 0x7F000015.
constexpr std::uint32_t Ip(unsigned a, unsigned b, unsigned c, unsigned d) {
  return a << 24 | b << 16 | c << 8 | d;
}

// One counted start for the test's length.
struct Started {
  // Asks for 1.1, the highest version the library grants, so wVersion needs no check here.
  Started() {
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  }
  // Undoes exactly the one start made above. This brings the count back to where the test found
  // it, so the next test again begins with no start in force, as
  // EveryCallNeedsAStartAndStartsAreCounted requires.
  ~Started() { WSACleanup(); }
};

// `root` is declared before `hosts_path`, so the root already exists when `hosts_path`'s
// initializer calls drive_c(). The path is where ResolveHostName looks under that root.
struct WinsockTest : ::testing::Test {
  TempRoot root;
  std::string hosts_path = root.drive_c() + "/windows/system32/drivers/etc/hosts";
  // The tests rely on each call replacing the file's text. Because the first naming line wins, an
  // appended line would never change an answer.
  void WriteHosts(const std::string& text) { TempRoot::WriteFile(hosts_path, text); }
};

// Waits for `events` on `s`; the Windows bits that came.
short WaitFor(SOCKET s, short events) {
  WSAPOLLFD fd{s, events, 0};
  // One descriptor, so "ready" means a result of exactly 1. A time-out after the server's wait
  // limit, or a failure, gives 0, and every caller's bit test then reads that as not ready.
  return WSAPoll(&fd, 1, LoopbackServer::kWaitLimitMs) == 1 ? fd.revents : 0;
}

// A socket connected to `server` (connect completed).
SOCKET ConnectTo(const LoopbackServer& server, std::uint32_t address) {
  // Connect may finish at once with 0, or report WSAEWOULDBLOCK and finish later, shown by
  // writability. SocketError is checked on both paths, because a failed connect also ends the
  // wait.
  SOCKET s = TcpSocket();
  EXPECT_NE(s, INVALID_SOCKET);
  int result = Connect(s, address, server.port());
  if (result != 0) {
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_TRUE(WaitFor(s, POLLWRNORM) & POLLWRNORM);
  }
  EXPECT_EQ(SocketError(s), 0);
  return s;
}

TEST_F(WinsockTest, EveryCallNeedsAStartAndStartsAreCounted) {
  std::uint32_t address = 0;
  // A dotted address needs no lookup, so this failure comes from the start check alone.
  EXPECT_FALSE(ResolveHostName("127.0.0.1", address));
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(TcpSocket(), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  // The time-out is zero and the socket is invalid, so the only error that may show is the missing
  // start, not a wait or a bad descriptor.
  WSAPOLLFD none{INVALID_SOCKET, POLLRDNORM, 0};
  EXPECT_EQ(WSAPoll(&none, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  // Two starts and one cleanup leave the count at 1.
  EXPECT_EQ(WSACleanup(), 0);
  SOCKET s = TcpSocket();  // one start is still there
  EXPECT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(closesocket(s), 0);
  // This cleanup ends the last start; from here on, calls fail again.
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(TcpSocket(), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

// MAKEWORD puts its first argument, the major version, in the low byte: MAKEWORD(2, 2) is 0x0202
// and MAKEWORD(0, 1) is 0x0100. Any request of 1.1 or above gets 1.1, and 1.0 is granted as asked.
// A major version of 0 is refused whatever the minor.
TEST_F(WinsockTest, StartGrantsAtMostVersionOneOne) {
  struct Case {
    std::uint16_t asked;
    int result;
    std::uint16_t granted;
  } cases[] = {
      {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
      {MAKEWORD(2, 2), 0, MAKEWORD(1, 1)},  // the caller sees 1.1 and decides
      {MAKEWORD(1, 0), 0, MAKEWORD(1, 0)},
      {MAKEWORD(0, 0), WSAVERNOTSUPPORTED, 0},
      {MAKEWORD(0, 1), WSAVERNOTSUPPORTED, 0},
  };
  for (const auto& c : cases) {
    WSADATA data;
    EXPECT_EQ(WSAStartup(c.asked, &data), c.result) << std::hex << c.asked;
    // A refused start is not counted, so it has no cleanup to pair with.
    if (c.result != 0) continue;
    EXPECT_EQ(data.wVersion, c.granted) << std::hex << c.asked;
    // The highest version reported is 1.1 whatever was asked.
    EXPECT_EQ(data.wHighVersion, MAKEWORD(1, 1));
    EXPECT_EQ(WSACleanup(), 0);
  }
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);  // no start was left behind by the failures
}

TEST_F(WinsockTest, AFailedStartStartsNothingAndTheNextOneWorks) {
  WSADATA data;
  // A null WSADATA and an unsupported version each fail before a start is counted. The TcpSocket
  // call below shows that neither left one behind.
  EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), nullptr), WSAEFAULT);
  EXPECT_EQ(WSAStartup(MAKEWORD(0, 0), &data), WSAVERNOTSUPPORTED);
  EXPECT_EQ(TcpSocket(), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(WSACleanup(), 0);
}

TEST_F(WinsockTest, HostsFileFirstLineWinsIgnoringCaseAndComments) {
  Started started;
  // Shows the line rules: "#" starts a comment even when glued to an address, which leaves that
  // line with no name. A line whose address is not dotted IPv4 (::1, not-an-address) is skipped,
  // so a later line can still name the host. Leading blanks, tabs and CR before LF are allowed.
  // alpha.invalid is named twice, and its first line wins.
  WriteHosts(
      "# 127.0.0.50 commented.invalid\n"
      "127.0.0.21   Alpha.Invalid  alias-one.invalid   # 127.0.0.51 trailing.invalid\n"
      "127.0.0.22 alpha.invalid second.invalid\n"
      "::1 six.invalid\n"
      "127.0.0.23 six.invalid\n"
      "  \t127.0.0.24\tTabbed.Invalid\r\n"
      "not-an-address broken.invalid\n"
      "127.0.0.25 broken.invalid\n"
      "#127.0.0.26 hidden.invalid\n"
      "127.0.0.27#glued.invalid\n");
  struct Case {
    const char* name;
    std::uint32_t address;  // 0: not found
  } cases[] = {
      {"alpha.invalid", Ip(127, 0, 0, 21)},
      {"ALPHA.INVALID", Ip(127, 0, 0, 21)},
      {"Alias-One.Invalid", Ip(127, 0, 0, 21)},
      {"second.invalid", Ip(127, 0, 0, 22)},
      {"six.invalid", Ip(127, 0, 0, 23)},
      {"tabbed.invalid", Ip(127, 0, 0, 24)},
      {"broken.invalid", Ip(127, 0, 0, 25)},
      {"commented.invalid", 0},
      {"trailing.invalid", 0},
      {"hidden.invalid", 0},
      {"glued.invalid", 0},
      {"lpha.invalid", 0},
      {"", 0},
  };
  // Every failing name here except the empty one is under ".invalid", so no failure can come from
  // the network. A name such as "lpha.invalid" must match a whole name, not a tail.
  for (const auto& c : cases) {
    std::uint32_t address = 0;
    bool found = ResolveHostName(c.name, address);
    EXPECT_EQ(found, c.address != 0) << c.name;
    if (found)
      EXPECT_EQ(address, c.address) << c.name;
    else
      EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND) << c.name;
  }
}

TEST_F(WinsockTest, HostsFileIsReadAfreshOnEveryLookup) {
  Started started;
  std::uint32_t address = 0;
  WriteHosts("127.0.0.21 moving.invalid\n");
  ASSERT_TRUE(ResolveHostName("moving.invalid", address));
  EXPECT_EQ(address, Ip(127, 0, 0, 21));
  WriteHosts("127.0.0.22 moving.invalid\n");
  ASSERT_TRUE(ResolveHostName("moving.invalid", address));
  EXPECT_EQ(address, Ip(127, 0, 0, 22));
  // An empty file names nothing, and a ".invalid" name cannot fall through to the resolver, so the
  // lookup fails.
  WriteHosts("");
  EXPECT_FALSE(ResolveHostName("moving.invalid", address));
}

TEST_F(WinsockTest, DottedAddressIsUsedWithoutLookup) {
  Started started;
  // A hosts line that names the dotted text itself: a lookup would answer .99.
  WriteHosts("127.0.0.99 127.0.0.24\n");
  std::uint32_t address = 0;
  // The answer is the dotted text itself, not the hosts line's .99, so the dotted parse happens
  // before the file is read.
  ASSERT_TRUE(ResolveHostName("127.0.0.24", address));
  EXPECT_EQ(address, Ip(127, 0, 0, 24));
}

TEST_F(WinsockTest, NamesTheHostsFileLacksGoToTheSystemResolver) {
  Started started;
  // A file with only a comment line answers nothing, so "localhost" must come from the system
  // resolver.
  WriteHosts("# nothing here\n");
  std::uint32_t address = 0;
  ASSERT_TRUE(ResolveHostName("localhost", address));  // the host's own hosts file answers it
  // Only the top octet is checked, since the host may answer with any 127.x address.
  EXPECT_EQ(address >> 24, 127u);
}

// Some resolvers make up an answer for every name. Names under ".invalid" exist nowhere, and so never
// reach the resolver; the hosts file still names them, and other names still get the resolver's answer.
TEST_F(WinsockTest, NamesUnderInvalidFailEvenWhereTheResolverAnswersEveryName) {
  Started started;
  WriteHosts("127.0.0.21 listed.invalid\n");
  const SystemLookup answers_every_name = [](const std::string&, std::uint32_t& address) {
    address = Ip(127, 0, 0, 99);
    return true;
  };
  struct Case {
    const char* name;
    std::uint32_t address;  // 0: not found
  } cases[] = {
      {"listed.invalid", Ip(127, 0, 0, 21)},
      {"signup.vantiro.invalid", 0},
      {"Mixed.INVALID", 0},
      {"trailing-dot.invalid.", 0},
      {"invalid", 0},
      {"made-up.example", Ip(127, 0, 0, 99)},
      {"not-invalid", Ip(127, 0, 0, 99)},
      {"invalid.example", Ip(127, 0, 0, 99)},
  };
  for (const Case& c : cases) {
    std::uint32_t address = 0;
    // Clears the error first, so a WSAHOST_NOT_FOUND seen below comes from this lookup, not from
    // an earlier case.
    WSASetLastError(0);
    EXPECT_EQ(ResolveHostName(c.name, address, answers_every_name), c.address != 0) << c.name;
    if (c.address != 0) {
      EXPECT_EQ(address, c.address) << c.name;
    } else {
      EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND) << c.name;
    }
  }
}

TEST_F(WinsockTest, ConnectSendAndReceiveOverLoopback) {
  Started started;
  LoopbackServer server("127.0.0.21");
  SOCKET s = ConnectTo(server, Ip(127, 0, 0, 21));
  ASSERT_TRUE(server.Accept());
  // Eleven bytes with a zero in the middle. The length constructor keeps the bytes after the zero,
  // so send must go by length, not by a terminator.
  const std::string bytes("hello\0world", 11);
  EXPECT_EQ(send(s, bytes.data(), static_cast<int>(bytes.size()), 0), 11);
  EXPECT_EQ(server.Read(11), bytes);
  EXPECT_TRUE(server.Quiet());

  char buffer[16];
  EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);  // nothing there yet: does not wait
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  server.Write("pong");
  EXPECT_TRUE(WaitFor(s, POLLRDNORM) & POLLRDNORM);
  // MSG_PEEK copies 2 bytes without taking them, so the next recv still gets all 4.
  ASSERT_EQ(recv(s, buffer, 2, MSG_PEEK), 2);
  ASSERT_EQ(recv(s, buffer, sizeof buffer, 0), 4);
  EXPECT_EQ(std::string(buffer, 4), "pong");
  server.Close();
  // After the server closes, the socket is ready for reading and recv returns 0: end of stream,
  // not an error.
  EXPECT_TRUE(WaitFor(s, POLLRDNORM) & POLLRDNORM);
  EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 0);
  EXPECT_EQ(closesocket(s), 0);
}

TEST_F(WinsockTest, RefusedConnectShowsInPollAndSocketError) {
  Started started;
  LoopbackServer closed_port("127.0.0.22", 0, /*listen=*/false);
  SOCKET s = TcpSocket();
  ASSERT_NE(s, INVALID_SOCKET);
  int result = Connect(s, Ip(127, 0, 0, 22), closed_port.port());
  // The refusal may come at once from Connect, or after WSAEWOULDBLOCK through the poll and
  // SO_ERROR. Both paths must end at WSAECONNREFUSED.
  int error = result == 0 ? 0 : WSAGetLastError();
  if (error == WSAEWOULDBLOCK) {
    // A refused connect shows error or hang-up bits, not plain writability.
    EXPECT_TRUE(WaitFor(s, POLLWRNORM) & (POLLERR | POLLHUP));
    error = SocketError(s);
  }
  EXPECT_EQ(error, WSAECONNREFUSED);
  EXPECT_EQ(closesocket(s), 0);
}

TEST_F(WinsockTest, SendingToAResetPeerFailsWithoutASignal) {
  Started started;
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_DFL);  // a send that raised it would end this test program
#endif
  LoopbackServer server("127.0.0.23");
  SOCKET s = ConnectTo(server, Ip(127, 0, 0, 23));
  ASSERT_TRUE(server.Accept());
  server.Reset();
  // Any readiness (hence != 0) shows the reset has arrived before the sends begin.
  EXPECT_TRUE(WaitFor(s, POLLRDNORM) != 0);
  // Each of three sends must fail with WSAECONNRESET, not only the first, and none may raise
  // SIGPIPE.
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(send(s, "late", 4, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET) << attempt;
  }
  EXPECT_EQ(closesocket(s), 0);
}

TEST_F(WinsockTest, BadArgumentsGetErrorsNotCrashes) {
  Started started;
  SOCKET s = TcpSocket();
  ASSERT_NE(s, INVALID_SOCKET);
  // A negative length gives WSAEINVAL; null data with a positive length gives WSAEFAULT.
  EXPECT_EQ(send(s, "x", -1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  EXPECT_EQ(send(s, nullptr, 3, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(send(s, "x", 1, 0), SOCKET_ERROR);  // never connected
  EXPECT_EQ(Connect(s, 0, 9000), SOCKET_ERROR) << "0.0.0.0 is no peer, not this machine";
  EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL);
  EXPECT_EQ(closesocket(s), 0);
  // The second close of the same handle finds no socket, and neither does INVALID_SOCKET.
  EXPECT_EQ(closesocket(s), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(WSAPoll(nullptr, 0, -1), SOCKET_ERROR);  // would wait for nothing, for ever
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  // SocketError returns the code itself rather than SOCKET_ERROR.
  EXPECT_EQ(SocketError(INVALID_SOCKET), WSAENOTSOCK);
}

}  // namespace
}  // namespace win
