// The sign-up notice while the installation stops on a registry error: the error comes from a machine
// hive file that no longer reads, which only the emulated root has.
#include <gtest/gtest.h>

#include <string>

#include "setup/Unit1.h"
#include "support/installer_harness.h"
#include "support/loopback_server.h"
#include "support/signup_notice.h"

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
  std::string received;
  std::string box_text;
  auto box_open_and_notice_in = [&] {
    if (!testing_support::OpenMessageBox()) return false;
    if (server.ConnectionPending()) server.Accept();
    received += server.ReadAvailable();
    return !received.empty();
  };
  h.backend.When(box_open_and_notice_in, [&] {
    box_text = testing_support::OpenMessageBox()->Message->Caption();
    ui::HeadlessBackend::Click(testing_support::OpenMessageBox()->OkButton);
  });
  h.backend.Then([] { ui::HeadlessBackend::CloseBox(setup::Form1); });
  ASSERT_EQ(h.Run(), 0);
  EXPECT_EQ(box_text, "Failed to create key \\Software\\vnta.");
  ExpectNotice(received, "someone@example.org");
}

}  // namespace
