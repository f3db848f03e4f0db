// The sign-up notice while the installation stops on a registry error (a machine hive file that no
// longer reads, which only the emulated root has), and a connection the server never completes (a
// listener whose queue is full drops the connect, as a busy or distant server keeps it waiting).
#include "support/signup_notice.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "support/installer_harness.h"
#include "support/loopback_server.h"

namespace {

using testing_support::ExpectNotice;
using testing_support::InstallerHarness;
using testing_support::LoopbackServer;
using testing_support::TempRoot;

TEST(SignUpNotice, GoesOutWhileARegistryErrorIsOnScreen) {
  LoopbackServer server("127.0.0.57", 9000);
  InstallerHarness h;
  h.SetHostsEntry("127.0.0.57", "signup.vantiro.example");
  // A machine hive that cannot be read refuses the product key: the installation stops with the error.
  TempRoot::WriteFile(h.root.host() + "/system.reg", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\r\n");
  h.InstallWithEmail("someone@example.org");
  testing_support::NoticeUnderError seen = testing_support::RunUntilNoticeArrivesUnderTheError(h, server);
  EXPECT_EQ(seen.box_text, "Failed to create key \\Software\\vnta.");
  ExpectNotice(seen.received, "someone@example.org");
}

// Exit pressed while the sign-up connection is still being made: the program ends and nothing is sent,
// not then and not later. The listener's queue holds one connection already and takes no more, so the
// installer's connect waits unanswered.
TEST(SignUpNotice, ExitBeforeTheConnectionIsMadeSendsNothing) {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(9000);
  inet_pton(AF_INET, "127.0.0.64", &at.sin_addr);
  auto* address = reinterpret_cast<sockaddr*>(&at);
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ASSERT_EQ(bind(listener, address, sizeof at), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(filler, address, sizeof at), 0);  // the queue is full now

  InstallerHarness h;
  h.SetHostsEntry("127.0.0.64", "signup.vantiro.example");
  h.InstallWithEmail("someone@example.org");
  bool completed = false;
  h.backend.When([] { return setup::Form1->Panel2->Visible(); }, [&] { completed = true; });
  h.ExitWith(false, false);
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(h.boxes.empty());

  // Make room, then give a connect that outlived the program its retry (about a second) to arrive.
  close(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  std::string received;
  pollfd waiting{listener, POLLIN, 0};
  while (poll(&waiting, 1, 2500) > 0) {
    int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) break;
    pollfd data{peer, POLLIN, 0};
    char buffer[256];
    if (poll(&data, 1, 500) > 0)
      if (ssize_t n = recv(peer, buffer, sizeof buffer, 0); n > 0)
        received.append(buffer, static_cast<size_t>(n));
    close(peer);
  }
  close(filler);
  close(listener);
  EXPECT_EQ(received, "") << "sent after Exit";
}

}  // namespace
