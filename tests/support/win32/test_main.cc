// main() of the Windows test programs. One way of leaving a test out, by name: a test listed below is
// still listed and started, and reported as skipped with its reason beside it, before its body runs.
//  - kEmulationOnly: behaviour tests that make their case through the emulated root (its hive files,
//    its drive links, POSIX users and permissions), left out on Windows everywhere.
//  - kWineCannot: contract tests Wine cannot pass where it differs from Windows; left out only under
//    Wine. SETUP_RUN_WINE_LIMITED=1 runs them all the same, to look at what Wine does.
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

constexpr Reasoned kEmulationOnly[] = {
    {"FileControls.ADirectoryThatCannotBeEnteredRaisesItsTextAndChangesNothing",
     "makes a drive that is not ready by a link to nothing in the emulated root's dosdevices folder"},
    {"FileControls.DriveThatIsNotReadyShowsItsErrorAndTheBoxReturns",
     "makes a drive that is not ready by a link to nothing in the emulated root's dosdevices folder"},
    {"FileControls.AFolderWithoutAccessShowsFileAccessDenied",
     "runs as an unprivileged POSIX user to meet a refusal"},
    {"TRegistryTest.CreatesOpensAndWritesKeysWhereTheirPathsSay",
     "also compares the hive files' text, which only the emulation has"},
    {"TRegistryTest.RefusalsRaiseTheFrameworksTexts",
     "breaks the emulated root's hive file to make refusals"},
    {"TRegistryTest.ReadOnlyHiveRefusesAnOrdinaryUser",
     "runs as an unprivileged POSIX user against a read-only hive file"},
    {"DirectoryChooser.DriveDMovesListAndSuggestionAndTheNextShowingReturnsToC",
     "maps a drive through the emulation's dosdevices folder; Windows has drives of its own"},
    {"DirectoryChooser.FolderRemovedMeanwhileOrDriveNotReadyShowsItsTextAndChangesNothing",
     "maps a drive through the emulation's dosdevices folder; Windows has drives of its own"},
    {"DirectoryChooser.BrowsingLeavesTheSourceAloneAndTheInstallMovesTheStartFoldersFiles",
     "maps a drive through the emulation's dosdevices folder; Windows has drives of its own"},
    {"DirectoryChooser.FolderWithoutAccessShowsFileAccessDenied",
     "runs as an unprivileged POSIX user to meet a refusal"},
    {"DirectoryChooser.FailingStartOfAShowingIsShownAndTheDialogStillComesUp",
     "removes the folder that is the process's current directory, which Windows refuses to remove"},
    {"SignUpNotice.GoesOutWhileARegistryErrorIsOnScreen",
     "edits or reads the hive files of the emulated root, which Windows does not have"},
    {"LicenceDialog.CancelEndsTheProgramAndWritesNothing",
     "compares the emulated root's whole tree (hive files included) before and after; on Windows the root is "
     "the whole system"},
    {"LicenceDialog.CloseBoxLeavesTheMainWindowUsableAndTheInstallationGoesOn",
     "compares the emulated root's whole tree (hive files included) before and after; on Windows the root is "
     "the whole system"},
    {"LicenceDialog.MainWindowClosedUnderneathEndsItAsCancelled",
     "compares the emulated root's whole tree (hive files included) before and after; on Windows the root is "
     "the whole system"},
    {"InstallFlow.ExitStartsTheProgramAndTheReleaseNotesAsTicked",
     "the product's programs there are POSIX shell scripts, which Windows does not start"},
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
    for (const auto& listed : kEmulationOnly)
      if (name == listed.name) Skip("only the emulation has this", listed.reason);
    if (!under_wine_) return;
    for (const auto& listed : kWineCannot)
      if (name == listed.name && (!listed.loader_32bit_only || sizeof(void*) == 4))
        Skip("Wine cannot do this", listed.reason);
  }

 private:
  static void Skip(const char* kind, const char* reason) { GTEST_SKIP() << kind << ": " << reason; }

  bool under_wine_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const bool under_wine = testing_support::UnderWine() && !std::getenv("SETUP_RUN_WINE_LIMITED");
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipListed(under_wine));
  return RUN_ALL_TESTS();
}
