// The ways out of the licence agreement dialog that install nothing leave the emulated root exactly as
// it was when the dialog came up: its whole tree, the hive files included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "setup/Unit1.h"
#include "setup/Unit4.h"
#include "support/licence_dialog_run.h"

namespace {

using testing_support::DialogRun;
using testing_support::Snapshot;
using testing_support::TempRoot;

TEST(LicenceDialog, WaysOutThatInstallNothingLeaveTheWholeRootAsItWas) {
  std::vector<testing_support::WayOut> cases = testing_support::CancelWays();
  cases.push_back(
      // The running-copy timer closes the main window underneath the dialog.
      {"main window closed underneath", [] {
         setup::Form1->HideForm();
         setup::Form1->Timer3->SetEnabled(true);
       }});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    DialogRun run;
    run.WhenDialogShown(c.act);
    EXPECT_EQ(run.Run(), 0);
    run.ExpectNothingWritten();
    EXPECT_EQ(Snapshot(run.h.root.host()), run.at_dialog);
    std::string hive = TempRoot::ReadFile(run.h.root.host() + "/system.reg");
    std::transform(hive.begin(), hive.end(), hive.begin(), [](unsigned char ch) { return std::tolower(ch); });
    EXPECT_EQ(hive.find("vnta"), std::string::npos);
  }
}

}  // namespace
