// The sign-up notice: one message over TCP to the sign-up server once the connection is up, during
// or after the installation; Skip sends nothing; every failure is silent. A real listener on a loopback
// address that the root's hosts file names signup.vantiro.example.
#include "support/signup_notice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include "setup/Unit1.h"
#include "setup/unit2.h"
#include "support/installer_harness.h"
#include "support/loopback_server.h"
#include "support/scoped_env.h"
#include "ui/application.h"
#include "win/winsock.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ExpectNotice;
using testing_support::InstallerHarness;
using testing_support::LoopbackServer;
using testing_support::TempRoot;

TEST(SignUpNotice, ExactBytesOnceAndTheConnectionStaysOpenUntilTheProgramEnds) {
  struct Case {
    const char* address;
    std::string typed, sent;
  } cases[] = {
      {"127.0.0.51", "someone@example.org", "someone@example.org"},
      {"127.0.0.52", "", "Not Specified"},
      {"127.0.0.53", "   ", "   "},
      {"127.0.0.54", "Ren\xE9@caf\xE9.example", "Ren\xE9@caf\xE9.example"},  // typed text in Windows-1252
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    LoopbackServer server(c.address, 9000);
    InstallerHarness h;
    h.SetHostsEntry(c.address, "signup.vantiro.example");
    h.InstallWithEmail(c.typed);
    std::string at_completion;
    bool open_at_completion = false;
    h.backend.When([] { return setup::Form1->Panel2->Visible(); },
                   [&] {
                     if (server.Accept()) at_completion = server.ReadAvailable();
                     open_at_completion = server.Quiet();  // no end of stream yet
                     ui::HeadlessBackend::Click(setup::Form1->CheckBox3);
                     ui::HeadlessBackend::Click(setup::Form1->CheckBox4);
                     ui::HeadlessBackend::Click(setup::Form1->Button1);
                   });
    ASSERT_EQ(h.Run(), 0);
    ExpectNotice(at_completion, c.sent);
    EXPECT_TRUE(open_at_completion);
    EXPECT_TRUE(server.PeerClosed());          // closed when the program ended, with nothing more sent
    EXPECT_FALSE(server.ConnectionPending());  // one connection only
  }
}

TEST(SignUpNotice, SkipMakesNoConnectionAtAll) {
  LoopbackServer server("127.0.0.55", 9000);
  InstallerHarness h;
  h.SetHostsEntry("127.0.0.55", "signup.vantiro.example");
  h.AgreeWhenShown();
  h.Click([] { return setup::Form1->BitBtn3; });
  h.Type([] { return setup::Form1->Edit2; }, "someone@example.org");
  h.Click([] { return setup::Form1->BitBtn5; });
  h.ExitWith(false, false);
  ASSERT_EQ(h.Run(), 0);
  EXPECT_FALSE(server.ConnectionPending());
  EXPECT_TRUE(TempRoot::Exists(h.root.drive_c() + "/Program Files/Vantiro/vantro.exe"));
}

TEST(SignUpNotice, RefusedConnectionIsSilentAndTheInstallationCompletes) {
  LoopbackServer held("127.0.0.56", 9000, /*listen=*/false);  // the port answers with a refusal
  InstallerHarness h;
  h.SetHostsEntry("127.0.0.56", "signup.vantiro.example");
  h.InstallWithEmail("someone@example.org");
  bool completed = false;
  h.backend.When([] { return setup::Form1->Panel2->Visible(); }, [&] { completed = true; });
  h.ExitWith(false, false);
  ASSERT_EQ(h.Run(), 0);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(h.boxes.empty());
  EXPECT_FALSE(testing_support::OpenMessageBox());
}

// The sign-up server's name does not resolve (not in the hosts file, and the system's lookup answers
// nothing, as off line: support/offline_resolver.cc): nothing is sent, nothing is shown, and the
// installation completes.
TEST(SignUpNotice, ANameThatDoesNotResolveSendsNothingAndShowsNothing) {
  LoopbackServer elsewhere("127.0.0.63", 9000);  // where a made-up answer would send it
  InstallerHarness h;
  h.SetHostsEntry("127.0.0.63", "another.vantiro.example");
  h.InstallWithEmail("someone@example.org");
  bool completed = false;
  h.backend.When([] { return setup::Form1->Panel2->Visible(); }, [&] { completed = true; });
  h.ExitWith(false, false);
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(h.boxes.empty());
  EXPECT_FALSE(testing_support::OpenMessageBox());
  EXPECT_FALSE(elsewhere.ConnectionPending());
  EXPECT_TRUE(TempRoot::Exists(h.root.drive_c() + "/Program Files/Vantiro/vantro.exe"));
}

// The installation stops on an error (a folder stands where the program should go): the notice still
// goes out while the error is on screen. A refused registry key does the same (posix/).
TEST(SignUpNotice, GoesOutWhileAnInstallationErrorIsOnScreen) {
  LoopbackServer server("127.0.0.60", 9000);
  InstallerHarness h;
  h.SetHostsEntry("127.0.0.60", "signup.vantiro.example");
  fs::create_directories(h.root.drive_c() + "/Program Files/Vantiro/vantro.exe/inside");
  h.InstallWithEmail("someone@example.org");
  testing_support::NoticeUnderError seen = testing_support::RunUntilNoticeArrivesUnderTheError(h, server);
  EXPECT_EQ(seen.box_text, testing_support::kCopyFailedText);
  ExpectNotice(seen.received, "someone@example.org");
}

TEST(SignUpNotice, HandledAtTheTransfersDispatchPointWhenTheConnectionIsUp) {
  LoopbackServer server("127.0.0.58", 9000);
  InstallerHarness h;
  h.SetHostsEntry("127.0.0.58", "signup.vantiro.example");
  std::string seen_inside_transfer;
  bool sources_still_there = false;
  bool completion_visible = true;
  h.AgreeWhenShown();
  h.Click([] { return setup::Form1->BitBtn3; });
  h.Type([] { return setup::Form1->Edit2; }, "someone@example.org");
  h.backend.Then([&] {
    ui::HeadlessBackend::Click(setup::Form1->BitBtn4);
    // The first message the transfer's dispatch runs queues a probe behind the connection's
    // notification; the probe then looks at what the server has, still inside the transfer.
    ui::Application->Post([&] {
      ui::Application->Post([&] {
        if (server.ConnectionPending()) server.Accept();
        seen_inside_transfer = server.ReadAvailable();
        sources_still_there = TempRoot::Exists(h.source + "/vantro.exe");
        completion_visible = setup::Form1->Panel2->Visible();
      });
    });
  });
  h.ExitWith(false, false);
  ASSERT_EQ(h.Run(), 0);
  ExpectNotice(seen_inside_transfer, "someone@example.org");
  EXPECT_TRUE(sources_still_there);  // before the sources were removed: inside the transfer
  EXPECT_FALSE(completion_visible);
}

// The time zone for one scope, far from UTC and on a half hour, so that a stamp in UTC (or in any
// whole-hour zone) cannot pass for local time.
class PinnedTimeZone {
 public:
  PinnedTimeZone() { tzset(); }
  ~PinnedTimeZone() {
    tz_.reset();
    tzset();
  }

 private:
#ifdef _WIN32
  // The C runtime's own spelling: the hours to add to local time for UTC.
  std::optional<testing_support::ScopedEnv> tz_{std::in_place, "TZ", "XXX-13:30"};
#else
  std::optional<testing_support::ScopedEnv> tz_{std::in_place, "TZ", "<+1330>-13:30"};
#endif
};

std::string LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

TEST(SignUpNotice, StampIsTheLocalTimeOfTheSend) {
  PinnedTimeZone zone;
  LoopbackServer server("127.0.0.59", 9000);
  InstallerHarness h;
  h.SetHostsEntry("127.0.0.59", "signup.vantiro.example");
  h.InstallWithEmail("someone@example.org");
  h.ExitWith(false, false);
  const std::string before = LocalNow();
  ASSERT_EQ(h.Run(), 0);
  const std::string after = LocalNow();
  ASSERT_TRUE(server.Accept());
  const std::string notice = server.ReadAvailable();
  ExpectNotice(notice, "someone@example.org");
  const std::string stamp = notice.substr(std::strlen("Vantiro " SETUP_VERSION " - "), before.size());
  // The format sorts as time does.
  EXPECT_LE(before, stamp);
  EXPECT_LE(stamp, after);
}

}  // namespace
