// main() of the Windows test programs. One way of leaving a test out, by name: a test listed in
// kWineCannot (what Wine cannot do where it differs from Windows) is still listed and started under
// Wine, and reported as skipped with its reason beside it, before its body runs.
// SETUP_RUN_WINE_LIMITED=1 runs them all the same, to look at what Wine does. Behaviour tests that
// only the emulated root can set up are not here: they live in posix/ folders, built on Linux only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/win32/wine.h"

namespace {

struct Reasoned {
  const char* name;  // Suite.Test
  const char* reason;
  bool loader_32bit_only = false;  // only Wine's 32-bit loader falls short here
};

constexpr Reasoned kWineCannot[] = {
    {"ComTest.ClassServedInProcessOnlyIsRefusedOutOfProcess",
     "Wine's 32-bit loader may serve the shell-link class out of process all the same (the call succeeds, "
     "and the program may then hang at its exit)",
     true},
    {"WinExec.ProgramInAMissingFolderFailsWithPathNotFound",
     "Wine's WinExec answers ERROR_FILE_NOT_FOUND (2) for a program in a missing folder or on a drive that "
     "does not exist, where Windows answers ERROR_PATH_NOT_FOUND (3)"},
    {"FileControls.DriveBoxMovesTheListAndFollowsIt",
     "a drive linked into the Wine prefix while the program runs does not show in Wine's GetLogicalDrives"},
    {"DirectoryChooser.DriveDMovesListAndSuggestionAndTheNextShowingReturnsToC",
     "a drive linked into the Wine prefix while the program runs does not show in Wine's GetLogicalDrives"},
    {"DirectoryChooser.BrowsingAnotherDriveLeavesTheSourceAloneAndTheInstallMovesTheStartFoldersFiles",
     "a drive linked into the Wine prefix while the program runs does not show in Wine's GetLogicalDrives"},
    {"FilesTest.CopyOntoItselfThroughASymbolicLinkNeverTruncates",
     "names a file through a symbolic link, and Wine 8 makes none (CreateSymbolicLink is not implemented)"},
    {"FilesTest.CopyReplacesALinkAtTheTargetInsteadOfWritingThroughIt",
     "needs a symbolic link at the target, and Wine 8 makes none (CreateSymbolicLink is not implemented)"},
};

// Marks a listed test skipped as it starts: GoogleTest then still makes its fixture object, but runs
// neither SetUp nor the body.
class SkipListed : public testing::EmptyTestEventListener {
 public:
  explicit SkipListed(bool under_wine) : under_wine_(under_wine) {}

  void OnTestStart(const testing::TestInfo& test) override {
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    if (!under_wine_) return;
    for (const auto& listed : kWineCannot)
      if (name == listed.name && (!listed.loader_32bit_only || sizeof(void*) == 4)) Skip(listed.reason);
  }

 private:
  static void Skip(const char* reason) { GTEST_SKIP() << "Wine cannot do this: " << reason; }

  bool under_wine_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const bool under_wine = testing_support::UnderWine() && !std::getenv("SETUP_RUN_WINE_LIMITED");
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipListed(under_wine));
  return RUN_ALL_TESTS();
}
