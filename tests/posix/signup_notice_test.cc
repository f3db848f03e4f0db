// The sign-up notice while the installation stops on a registry error: the error comes from a machine
// hive file that no longer reads, which only the emulated root has.
#include "support/signup_notice.h"

#include <gtest/gtest.h>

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

}  // namespace
