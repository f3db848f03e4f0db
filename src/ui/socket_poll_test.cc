// Polling the application's socket watches against real loopback sockets, without a display.
#include "ui/socket_poll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/loopback_server.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"
#include "win/winsock.h"

namespace ui {
namespace {

using testing_support::LoopbackServer;

// Each test gets a headless application on a virtual clock. The socket library is started once per
// test, and TearDown closes every socket made through ConnectTo before WSACleanup, so no socket
// outlives the library.
struct SocketPollTest : ::testing::Test {
  void SetUp() override {
    win::WSADATA data;
    // Version 1.1 is requested, the same version TSockets asks for.
    ASSERT_EQ(win::WSAStartup(win::MAKEWORD(1, 1), &data), 0);
  }
  void TearDown() override {
    for (win::SOCKET s : sockets) win::closesocket(s);
    win::WSACleanup();
  }
  // A socket connecting to `server`.
  win::SOCKET ConnectTo(const LoopbackServer& server) {
    win::SOCKET s = win::TcpSocket();
    EXPECT_NE(s, win::INVALID_SOCKET);
    // The connect result is not checked here; the tests learn that the connect completed from a
    // write-readiness watch on the socket.
    win::Connect(s, 0x7F000001, server.port());
    sockets.push_back(s);
    return s;
  }
  // Watches `s` for `events`; what its callback got lands in `seen` under `name`.
  void Watch(win::SOCKET s, short events, const std::string& name) {
    // The callback only records. It runs when the application dispatches the message posted by
    // SocketReady, so `seen` stays unchanged until ProcessMessages.
    app.WatchSocket(s, events, [this, name](short revents) {
      seen.push_back(name);
      EXPECT_NE(revents, 0) << name;
    });
  }

  // The order of declaration is the order of construction: the backend takes the clock, and the
  // application takes both.
  VirtualClock clock;
  HeadlessBackend backend{clock};
  TApplication app{backend, clock};
  std::vector<win::SOCKET> sockets;
  std::vector<std::string> seen;
};

TEST_F(SocketPollTest, ReadyWatchesAreReportedOnceAndTheOthersStay) {
  LoopbackServer server("127.0.0.1");
  win::SOCKET connecting = ConnectTo(server);
  win::SOCKET quiet = ConnectTo(server);
  // The server never writes to this socket, so a read watch on it stays unready for the whole
  // test.
  Watch(quiet, win::POLLRDNORM, "quiet");  // the server never sends
  Watch(connecting, win::POLLWRNORM, "connecting");

  // Waits (at most the limit) for the connect to complete; the quiet socket stays unready.
  ASSERT_TRUE(PollSocketWatches(app, LoopbackServer::kWaitLimitMs));
  EXPECT_TRUE(seen.empty()) << "readiness is posted, never handled inside the poll";
  ASSERT_EQ(app.SocketWatches().size(), 1u) << "a reported watch is one-shot";
  EXPECT_EQ(app.SocketWatches()[0].socket, quiet);
  app.ProcessMessages();
  EXPECT_EQ(seen, std::vector<std::string>{"connecting"});

  // A timeout of 0 returns at once. The quiet watch is still registered but not ready, so the poll
  // reports false.
  EXPECT_FALSE(PollSocketWatches(app, 0)) << "nothing more is ready";
  app.ProcessMessages();
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SocketPollTest, OneSocketAloneAndNoWatchAtAll) {
  EXPECT_FALSE(PollSocketWatches(app, 0)) << "no watch";

  LoopbackServer server("127.0.0.1");
  win::SOCKET first = ConnectTo(server);
  win::SOCKET second = ConnectTo(server);
  Watch(first, win::POLLWRNORM, "first");
  Watch(second, win::POLLWRNORM, "second");
  // Passing `second` limits the poll to that socket's watch. `first` may be writable by now as
  // well, but it is not looked at and stays registered.
  ASSERT_TRUE(PollSocketWatches(app, LoopbackServer::kWaitLimitMs, second));
  ASSERT_EQ(app.SocketWatches().size(), 1u) << "only the socket asked about was looked at";
  EXPECT_EQ(app.SocketWatches()[0].socket, first);
  ASSERT_TRUE(PollSocketWatches(app, LoopbackServer::kWaitLimitMs));
  EXPECT_TRUE(app.SocketWatches().empty());
  app.ProcessMessages();
  // Messages are handled in the order they were posted, and the restricted poll posted `second`'s
  // readiness first.
  EXPECT_EQ(seen, (std::vector<std::string>{"second", "first"}));
}

}  // namespace
}  // namespace ui
