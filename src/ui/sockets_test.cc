// The socket component against real loopback servers on the headless backend. Each test listens on a
// 127.0.0.3x address of its own, named where needed in the fresh system root's hosts file. Names that
// must not resolve end in ".invalid", so that no lookup leaves the machine.
#include "ui/sockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "support/loopback_server.h"
#include "support/temp_root.h"
#include "support/watchdog.h"
#include "ui/application.h"
#include "ui/exceptions.h"
#include "ui/forms.h"
#include "ui/headless/headless_backend.h"
#include "ui/layout.h"
#include "ui/message_box.h"

namespace ui {
namespace {

using testing_support::LoopbackServer;
using testing_support::TempRoot;

// The topmost modal form as a message box; null when none is open or the top form is of another
// kind.
TMessageForm* OpenBox() { return dynamic_cast<TMessageForm*>(Application->TopModalForm()); }

// What the component told its handlers, in order, and whether any of it happened while the test was
// inside one of the component's calls.
struct Events {
  // Handler calls in order: "connected", or "error: " followed by the message.
  std::vector<std::string> seen;
  // Error codes given to OnErrorOccurred, in order.
  std::vector<int> errors;
  // The socket passed with each call, at the same index as in `seen`.
  std::vector<win::SOCKET> sockets;
  bool inside = false;
  // Set once any handler ran while `inside` was true, that is, during one of the component's
  // calls.
  bool ran_inside = false;

  void Note(const std::string& what, win::SOCKET s) {
    seen.push_back(what);
    sockets.push_back(s);
    if (inside) ran_inside = true;
  }
  // Only the connect and error handlers are set. With no data or close handler, the component arms
  // no read watch.
  void Attach(TSockets* watched) {
    watched->OnSessionConnected = [this](TObject*, win::SOCKET s) { Note("connected", s); };
    watched->OnErrorOccurred = [this](TObject*, win::SOCKET s, int error, const std::string& message) {
      errors.push_back(error);
      Note("error: " + message, s);
    };
  }
  // Runs `call` as the component's caller, noting handlers that run inside it.
  template <class F>
  void Inside(F call) {
    // `inside` is a plain flag, not a counter, so nesting Inside calls would clear it too early.
    inside = true;
    call();
    inside = false;
  }
};

// TempRoot provides a fresh system root whose hosts file each test may write.
struct SocketsTest : ::testing::Test {
  TempRoot root;
  VirtualClock clock;
  HeadlessBackend backend{clock};
  TApplication app{backend, clock};
  TForm* form = new TForm(&app);
  Events events;

  void WriteHosts(const std::string& text) {
    // Host names the component resolves are looked up in this file under the temporary root.
    TempRoot::WriteFile(root.drive_c() + "/windows/system32/drivers/etc/hosts", text);
  }
  TSockets* NewSockets(const std::string& address, const std::string& port) {
    auto* sockets = new TSockets(form);
    sockets->SetParent(form);
    sockets->Name = "Sockets1";
    sockets->IPAddr = address;
    sockets->Port = port;
    // Only the recording handlers are attached here; each test calls SConnect itself, after any
    // changes it needs.
    events.Attach(sockets);
    return sockets;
  }
  // Dispatches messages until `done` holds, then whatever else already waits. A socket notification
  // that never comes ends the test program by the watchdog rather than blocking the run.
  template <class F>
  void RunUntil(F done) {
    // If the awaited notification never comes, the watchdog ends the program after 30 seconds
    // instead of letting the run hang.
    testing_support::Watchdog watchdog(std::chrono::seconds(30),
                                       "the socket notification the test waits for never came");
    while (!done()) app.HandleMessage();
    // Then everything already queued is dispatched, so the checks that follow also see any
    // messages posted along with the awaited one.
    app.ProcessMessages();
  }
};

TEST_F(SocketsTest, HostsNameReachesServerWhichGetsTheBytesOnceOnAConnectionLeftOpen) {
  LoopbackServer server("127.0.0.31", 9000);
  // The entry differs from the looked-up name only in letter case, and the lookup still finds it.
  WriteHosts("127.0.0.31 SignUp.Sockets.Invalid\n");
  TSockets* sockets = NewSockets("signup.sockets.invalid", "9000");
  // The text contains a byte above 0x7F, so the server's check shows the bytes arrive unchanged.
  const std::string notice = "Vantiro 1.1 - 2026-12-11 08:00:00 - Ren\xE9@example.com";
  // The recording handler is wrapped so the connect is still noted. The wrapper then sends from
  // inside the handler, marked with Inside so that any handler run from SetText would count as
  // running inside a call.
  auto connected = sockets->OnSessionConnected;
  sockets->OnSessionConnected = [&](TObject* sender, win::SOCKET s) {
    connected(sender, s);
    events.Inside([&] { sockets->SetText(notice); });
  };

  events.Inside([&] { sockets->SConnect(); });
  // In nonblocking mode nothing is reported before messages are dispatched.
  EXPECT_TRUE(events.seen.empty());
  RunUntil([&] { return !events.seen.empty(); });

  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(server.Read(notice.size()), notice);
  EXPECT_TRUE(server.Quiet());  // no terminator, no second copy, no end of stream
  EXPECT_EQ(events.seen, (std::vector<std::string>{"connected"}));
  EXPECT_EQ(events.sockets[0], sockets->Socket());
  EXPECT_FALSE(events.ran_inside);
  // Without OnDataAvailable or OnSessionClosed, no read watch is left after the connect.
  EXPECT_TRUE(app.SocketWatches().empty());  // nobody asked for incoming news: nothing is watched

  app.ProcessMessages();
  EXPECT_TRUE(server.Quiet());
  // Destroying the component closes its socket, which the server sees as the peer's end.
  delete sockets;
  EXPECT_TRUE(server.PeerClosed());
  // The deletion brings no error and no other event.
  EXPECT_EQ(events.seen.size(), 1u);
}

TEST_F(SocketsTest, DottedAddressIsUsedWithoutLookup) {
  LoopbackServer server("127.0.0.32");
  // A lookup of the dotted text would answer 127.0.0.99, where nothing listens.
  WriteHosts("127.0.0.99 127.0.0.32\n");
  TSockets* sockets = NewSockets("127.0.0.32", server.port_text());
  events.Inside([&] { sockets->SConnect(); });
  RunUntil([&] { return !events.seen.empty(); });
  EXPECT_EQ(events.seen, (std::vector<std::string>{"connected"}));
  EXPECT_TRUE(server.Accept());
  EXPECT_FALSE(events.ran_inside);
}

TEST_F(SocketsTest, FailuresReachOnErrorOccurredAsMessagesAndNothingElse) {
  // Nothing listens on this port, so a connect to it is refused.
  LoopbackServer closed_port("127.0.0.33", 0, /*listen=*/false);
  WriteHosts("127.0.0.33 closed.sockets.invalid\n");
  struct Case {
    std::string address, port;
    int error;
    std::string message;
    bool has_socket;
  } cases[] = {
      {"nobody.sockets.invalid", "9000", win::WSAHOST_NOT_FOUND, "error: Host not found (11001)", false},
      {"closed.sockets.invalid", closed_port.port_text(), win::WSAECONNREFUSED,
       "error: Connection refused (10061)", true},
      {"127.0.0.33", "90x0", win::WSAEINVAL, "error: Invalid argument (10022)", false},
      {"127.0.0.33", "65536", win::WSAEINVAL, "error: Invalid argument (10022)", false},
      {"127.0.0.33", "", win::WSAEINVAL, "error: Invalid argument (10022)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address + ":" + c.port);
    // The records are cleared so each case sees only its own events.
    events = Events{};
    TSockets* sockets = NewSockets(c.address, c.port);
    events.Inside([&] { sockets->SConnect(); });
    EXPECT_TRUE(events.seen.empty());
    RunUntil([&] { return !events.seen.empty(); });
    EXPECT_EQ(events.seen, (std::vector<std::string>{c.message}));
    EXPECT_EQ(events.errors, (std::vector<int>{c.error}));
    // Lookup and port failures happen before a socket exists and so pass INVALID_SOCKET; a refused
    // connect passes the socket it used.
    EXPECT_EQ(events.sockets[0] != win::INVALID_SOCKET, c.has_socket);
    EXPECT_FALSE(sockets->Connected());
    // A failed attempt leaves no watch registered.
    EXPECT_TRUE(app.SocketWatches().empty());
    delete sockets;
  }
}

TEST_F(SocketsTest, FailedAttemptMayBeRepeatedButAnOpenConnectionIsKept) {
  LoopbackServer server("127.0.0.34");
  TSockets* sockets = NewSockets("127.0.0.34", "90x0");
  // "90x0" fails with WSAEINVAL and leaves the component Failed, which allows the retry below.
  sockets->SConnect();
  RunUntil([&] { return !events.seen.empty(); });
  sockets->Port = server.port_text();
  sockets->SConnect();
  RunUntil([&] { return events.seen.size() == 2; });
  EXPECT_EQ(events.seen[1], "connected");
  ASSERT_TRUE(server.Accept());
  // While a connection is up, SConnect raises at once; the check after it shows nothing else
  // happened.
  EXPECT_THROW(sockets->SConnect(), Exception);
  app.ProcessMessages();
  EXPECT_TRUE(server.Quiet());  // the open connection was not touched
  EXPECT_EQ(events.seen.size(), 2u);
}

TEST_F(SocketsTest, WithoutAnErrorHandlerTheErrorDisplayShowsTheMessage) {
  LoopbackServer closed_port("127.0.0.35", 0, /*listen=*/false);
  // The error display uses the application title as the box caption.
  app.Title = "Setup";
  TSockets* sockets = NewSockets("127.0.0.35", closed_port.port_text());
  sockets->OnErrorOccurred = nullptr;
  std::string caption, text;
  // The scripted step reads the box and presses OK as soon as a box opens.
  backend.When([] { return OpenBox() != nullptr; },
               [&] {
                 caption = OpenBox()->Caption();
                 text = OpenBox()->Message->Caption();
                 HeadlessBackend::Click(OpenBox()->OkButton);
               });
  sockets->SConnect();
  EXPECT_TRUE(text.empty());  // not shown from inside SConnect
  // The loop waits until the scripted click has run and the box has closed.
  RunUntil([&] { return backend.ScriptDone() && !OpenBox(); });
  EXPECT_EQ(caption, "Setup");
  EXPECT_EQ(text, "Connection refused (10061)");
}

TEST_F(SocketsTest, SendingToAPeerThatResetReportsErrorsWithoutASignal) {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_DFL);  // a send that raised it would end this test program
#endif
  LoopbackServer server("127.0.0.36");
  TSockets* sockets = NewSockets("127.0.0.36", server.port_text());
  sockets->SConnect();
  RunUntil([&] { return !events.seen.empty(); });
  ASSERT_EQ(events.seen, (std::vector<std::string>{"connected"}));
  ASSERT_TRUE(server.Accept());
  // The server resets the connection; the poll below waits until the client socket has seen it.
  server.Reset();
  win::WSAPOLLFD fd{sockets->Socket(), win::POLLRDNORM, 0};
  ASSERT_EQ(win::WSAPoll(&fd, 1, LoopbackServer::kWaitLimitMs), 1);  // the reset has arrived

  events.Inside([&] { sockets->SetText("first"); });
  events.Inside([&] { sockets->SetText("second"); });
  // The sends failed, but only "connected" has been noted so far: both errors were posted, not
  // delivered inside SetText.
  EXPECT_EQ(events.seen.size(), 1u);
  RunUntil([&] { return events.seen.size() == 3; });
  // Each SetText gets its own error, because the queue is cleared after the first failure.
  EXPECT_EQ(events.errors, (std::vector<int>{win::WSAECONNRESET, win::WSAECONNRESET}));
  EXPECT_FALSE(events.ran_inside);
}

TEST_F(SocketsTest, WhatTheSystemDoesNotTakeAtOnceFollowsInOrderWhenTheSocketCanTakeIt) {
  LoopbackServer server("127.0.0.40");
  // A 64 KiB receive buffer on the server keeps most of the 6 MiB below from being accepted at
  // once.
  server.SetReceiveBuffer(64 << 10);
  TSockets* sockets = NewSockets("127.0.0.40", server.port_text());
  sockets->SConnect();
  RunUntil([&] { return !events.seen.empty(); });
  ASSERT_TRUE(server.Accept());
  // 6 << 20 bytes filled with a varying pattern, so bytes that were lost or reordered would show
  // in the comparison.
  std::string big(6 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 / 3);
  events.Inside([&] { sockets->SetText(big); });
  ASSERT_FALSE(app.SocketWatches().empty());  // more than the system buffers hold: the rest waits
  // "tail" is queued behind the unsent rest, since a write watch is pending.
  events.Inside([&] { sockets->SetText("tail"); });
  std::string received;
  const std::size_t expected = big.size() + 4;
  while (received.size() < expected) {
    std::string more = server.ReadAvailable();
    // Nothing in flight: the component sends more once its socket can take it (the headless loop
    // gives up, failing the test, if that never happens).
    if (more.empty()) app.HandleMessage();
    received += more;
  }
  ASSERT_EQ(received.size(), expected);
  EXPECT_TRUE(received == big + "tail");
  EXPECT_TRUE(server.Quiet());
  EXPECT_EQ(events.seen, (std::vector<std::string>{"connected"}));
  EXPECT_FALSE(events.ran_inside);
}

TEST_F(SocketsTest, SetTextBeforeAConnectionIsAnErrorMessage) {
  LoopbackServer server("127.0.0.37");
  TSockets* sockets = NewSockets("127.0.0.37", server.port_text());
  // Before SConnect the state is Idle, so this text is refused with WSAENOTCONN.
  events.Inside([&] { sockets->SetText("too early"); });
  events.Inside([&] { sockets->SConnect(); });
  // SConnect has only started the connect, and Connecting is not Connected, so this text is
  // refused too.
  events.Inside([&] { sockets->SetText("still too early"); });
  // Three events are expected: the two posted errors and the connect.
  RunUntil([&] { return events.seen.size() == 3; });
  EXPECT_EQ(events.errors, (std::vector<int>{win::WSAENOTCONN, win::WSAENOTCONN}));
  EXPECT_EQ(events.seen.back(), "connected");
  EXPECT_FALSE(events.ran_inside);
  ASSERT_TRUE(server.Accept());
  EXPECT_TRUE(server.Quiet());  // nothing of the early texts was kept and sent later
}

TEST_F(SocketsTest, IncomingBytesAndThePeersEndReachTheirHandlers) {
  LoopbackServer server("127.0.0.38");
  TSockets* sockets = NewSockets("127.0.0.38", server.port_text());
  // A limit of 4 bytes splits "welcome" into the reads "welc" and "ome".
  sockets->MaximumReceiveLength = 4;
  std::string received;
  bool closed = false;
  // Each ReceiveText re-arms the read watch, so the next notice follows.
  sockets->OnDataAvailable = [&](TObject*, win::SOCKET) { received += sockets->ReceiveText(); };
  sockets->OnSessionClosed = [&](TObject*, win::SOCKET) { closed = true; };
  sockets->SConnect();
  RunUntil([&] { return !events.seen.empty(); });
  ASSERT_TRUE(server.Accept());
  server.Write("welcome");
  // Closing the stream makes the peek return 0, which raises OnSessionClosed.
  server.Close();
  RunUntil([&] { return closed; });
  EXPECT_EQ(received, "welcome");  // in pieces of at most four bytes
  // After the peer's end no watch is re-armed.
  EXPECT_TRUE(app.SocketWatches().empty());
}

TEST_F(SocketsTest, BlockingModeRunsHandlersInsideItsCalls) {
  LoopbackServer server("127.0.0.39");
  LoopbackServer closed_port("127.0.0.39", 0, /*listen=*/false);
  TSockets* sockets = NewSockets("127.0.0.39", server.port_text());
  sockets->NonBlocking = false;
  sockets->Timeout = 60;
  sockets->SConnect();
  // In blocking mode the handler ran inside SConnect, with no message dispatched.
  EXPECT_EQ(events.seen, (std::vector<std::string>{"connected"}));
  sockets->SetText("blocking");
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(server.Read(8), "blocking");

  TSockets* refused = NewSockets("127.0.0.39", closed_port.port_text());
  refused->NonBlocking = false;
  // The refusal is reported inside SConnect itself.
  refused->SConnect();
  EXPECT_EQ(events.errors, (std::vector<int>{win::WSAECONNREFUSED}));
  // Blocking mode posts nothing to run later.
  EXPECT_EQ(app.PendingMessages(), 0u);
}

TEST_F(SocketsTest, LayoutSetsPropertiesAndBindsHandlersByName) {
  int connected = 0, failed = 0;
  form->RegisterHandler<void(TObject*, win::SOCKET)>("Sockets1SessionConnected",
                                                     [&](TObject*, win::SOCKET) { ++connected; });
  form->RegisterHandler<void(TObject*, win::SOCKET, int, const std::string&)>(
      "Sockets1ErrorOccurred", [&](TObject*, win::SOCKET, int, const std::string&) { ++failed; });
  // Left, Top, Width and Height go through TControl. Port is given as quoted text, and the handler
  // names are bound against the handlers registered on the form.
  ApplyLayout(ParseLayout("object Form1: TForm\n"
                          "  object Sockets1: TSockets\n"
                          "    Left = 16\n    Top = 16\n    Width = 0\n    Height = 0\n"
                          "    Port = '9000'\n    Timeout = 60\n    MaximumReceiveLength = 8192\n"
                          "    NonBlocking = False\n"
                          "    OnSessionConnected = Sockets1SessionConnected\n"
                          "    OnErrorOccurred = Sockets1ErrorOccurred\n"
                          "  end\n"
                          "end\n",
                          "test"),
              *form);
  auto* sockets = dynamic_cast<TSockets*>(form->FindComponent("Sockets1"));
  ASSERT_NE(sockets, nullptr);
  EXPECT_EQ(sockets->Parent(), form);
  EXPECT_EQ(sockets->Port, "9000");
  EXPECT_EQ(sockets->Timeout, 60);
  EXPECT_EQ(sockets->MaximumReceiveLength, 8192);
  EXPECT_FALSE(sockets->NonBlocking);
  EXPECT_EQ(sockets->Width(), 0);
  // Calling the bound handlers directly shows each name reached the registered function.
  sockets->OnSessionConnected(sockets, 0);
  sockets->OnErrorOccurred(sockets, 0, 0, "");
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(failed, 1);

  // A handler of another signature is refused by name.
  TForm* other = new TForm(&app);
  // "Plain" takes one argument, so looking it up as a two-argument notify handler fails and the
  // layout raises.
  other->RegisterHandler<void(TObject*)>("Plain", [](TObject*) {});
  EXPECT_THROW(
      ApplyLayout(ParseLayout("object Form2: TForm\n  object S: TSockets\n    OnDataAvailable = Plain\n"
                              "  end\nend\n",
                              "test"),
                  *other),
      Exception);
}

TEST(SocketsDeathTest, FailedStartTellsTheUserAndEndsTheProgramWithZero) {
  // Both buttons must lead to the same exit code, 0.
  for (bool press_ok : {true, false}) {
    // The block runs in a child process. The exit code and stderr are checked there, and _Exit(3)
    // would show that the constructor returned.
    EXPECT_EXIT(
        {
          VirtualClock clock;
          HeadlessBackend backend(clock);
          TApplication app(backend, clock);
          app.Title = "Setup";
          auto* form = new TForm(&app);
          backend.When([] { return OpenBox() != nullptr; },
                       [&] {
                         TMessageForm* box = OpenBox();
                         // The caption, the text and whether a Cancel button exists are printed
                         // for the stderr pattern to match.
                         std::fprintf(stderr, "caption=[%s] text=[%s] cancel=%d\n", box->Caption().c_str(),
                                      box->Message->Caption().c_str(), box->CancelButton != nullptr);
                         // The chosen button is pressed; either way the constructor ends the
                         // program.
                         HeadlessBackend::Click(press_ok ? box->OkButton : box->CancelButton);
                       });
          // A network stack that cannot start.
          new TSockets(form, [](std::uint16_t, win::WSADATA*) { return int{win::WSASYSNOTREADY}; });
          std::fprintf(stderr, "the constructor returned\n");
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(0),
        "caption=\\[WINSOCK ERROR\\] text=\\[Could not start Windows Sockets 1\\.1 \\(WSAStartup\\): "
        "Network subsystem is unavailable \\(10091\\)\\] cancel=1")
        << (press_ok ? "OK" : "Cancel");
  }
}

}  // namespace
}  // namespace ui
