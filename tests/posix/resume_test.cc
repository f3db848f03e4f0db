// A disk too small for one file, met during an installation that the next run resumes. The full disk
// is a file-size limit on a forked child, which only POSIX gives.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "setup/Unit1.h"
#include "setup/move_record.h"
#include "setup/unit2.h"
#include "support/child_process.h"
#include "support/installer_harness.h"

namespace {

using testing_support::InstallerHarness;
using testing_support::TempRoot;

const char kInstallDir[] = "C:\\Program Files\\Vantiro";

// A disk too small for one file: the run installs the rest and names that file; a run with room
// afterwards installs it, although the main program is no longer in the product folder.
TEST(ResumeInterruptedInstall, AFileAFullDiskKeptBackIsInstalledByTheNextRunWithRoom) {
  constexpr rlim_t kLimit = 64 * 1024;
  InstallerHarness h;
  const std::string big(kLimit * 2, 'h');
  TempRoot::WriteFile(h.source + "/vnhelp.doc", big);
  h.InstallSkippingSignUp(kInstallDir);
  h.AnswerBoxesThenExit();
  std::string first = testing_support::RunInChild(
      [&h] {
        h.Run();
        return std::string(setup::InstallFailed ? "failed" : "completed") + "|" +
               (h.boxes.empty() ? "" : h.boxes[0].text);
      },
      [] {
        rlimit rl{kLimit, kLimit};
        return setrlimit(RLIMIT_FSIZE, &rl) == 0;
      });
  EXPECT_EQ(first,
            "completed|These files could not be installed: vnhelp.doc.\r\rThey are still in "
            "C:\\Temp\\Setup, the folder setup was started from." +
                std::string(testing_support::kRecordKeptText));
  ASSERT_FALSE(TempRoot::Exists(h.source + "/vantro.exe"));
  ASSERT_TRUE(TempRoot::Exists(h.source + "/" + setup::kMoveRecordName));

  ASSERT_EQ(h.Run(), 0);
  EXPECT_FALSE(setup::InstallFailed);
  EXPECT_TRUE(h.boxes.empty());
  EXPECT_EQ(TempRoot::ReadFile(h.Host(kInstallDir) + "/vnhelp.doc"), big);
  EXPECT_FALSE(TempRoot::Exists(h.source + "/vnhelp.doc"));
  EXPECT_FALSE(TempRoot::Exists(h.source + "/" + setup::kMoveRecordName));
}

}  // namespace
