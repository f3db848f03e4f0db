// main() of the Windows test programs.
//  - Tests that mean nothing on Windows are left out by name, each with its reason: the filter below
//    keeps them out of the test list CTest reads, so they are neither run nor counted.
//  - Tests that Wine cannot pass because Wine differs from Windows skip under Wine: run alone (as CTest
//    runs each test) such a test exits 77, which CTest counts as skipped, and says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win/win32/testing/wine.h"

namespace {

struct Reasoned {
  const char* name;  // a gtest filter pattern
  const char* reason;
};

// Tests that mean nothing on Windows.
constexpr Reasoned kLeftOut[] = {
    {"RegistryTest.CreateOpenSetAndQuery",
     "also compares the hive file's text, which only the emulation has"},
    {"RegistryTest.NamesKeepTheCaseTheyWereFirstWrittenWith",
     "reads the case of names back from the hive file's text, which only the emulation has"},
    {"FilesTest.CopyReplacesTheTargetAndKeepsTheMode", "checks POSIX permission bits"},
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
    {"PathsTest.FailedDirectoryChangesChangeNothing",
     "makes a drive that is not ready by a link to nothing in the emulated root's dosdevices folder"},
    {"FilesTest.ListDirectoryGivesNamesInTheCodePage",
     "makes host file names in UTF-8, the emulation's side of the code-page boundary"},
    {"CodePage.UndefinedBytesBecomeReplacementCharacters",
     "the emulation's choice for the five bytes Windows-1252 leaves undefined; the Windows build's code "
     "page is the system's, whose table maps them to U+0081, U+008D, U+008F, U+0090, U+009D"},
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
    {"RegistryRecords.DefaultInstallWritesBothRecordsExactly",
     "edits or reads the hive files of the emulated root, which Windows does not have"},
    {"RegistryRecords.ReinstallOverwritesTheThreeValuesAndKeepsOthers",
     "edits or reads the hive files of the emulated root, which Windows does not have"},
    {"RegistryRecords.UserWithoutMachineAccessGetsTheErrorBeforeAnyFileIsTouched",
     "runs as an unprivileged POSIX user to meet a refusal"},
    {"RegistryRecords.RefusedUninstallWriteAfterGoodTransferSkipsCompletion",
     "edits or reads the hive files of the emulated root, which Windows does not have"},
    {"SignUpNotice.GoesOutWhileARegistryErrorIsOnScreen",
     "edits or reads the hive files of the emulated root, which Windows does not have"},
    {"Shortcuts.MissingShellFolderValueMakesPathsAtTheCurrentDrivesRoot",
     "edits or reads the hive files of the emulated root, which Windows does not have"},
    {"Shortcuts.NonStringDesktopValueStopsBeforeAnythingIsCopied",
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

// Tests that skip under Wine: where Wine differs from Windows, and one where Windows itself (with Wine)
// differs from the emulation on a question the installer leaves open.
constexpr Reasoned kWineLimited[] = {
    {"FileControls.DriveBoxMovesTheListAndFollowsIt",
     "a drive linked into the Wine prefix while the program runs does not show in Wine's GetLogicalDrives"},
    {"FilesTest.CopyOntoItselfNeverTruncates",
     "names a file through a symbolic link, and Wine 8 makes none (CreateSymbolicLink is not implemented)"},
    {"FilesTest.CopyReplacesALinkAtTheTargetInsteadOfWritingThroughIt",
     "needs a symbolic link at the target, and Wine 8 makes none (CreateSymbolicLink is not implemented)"},
};

}  // namespace

int main(int argc, char** argv) {
  std::string filter = "-";
  for (const auto& test : kLeftOut) filter += std::string(test.name) + ":";
  GTEST_FLAG_SET(filter, filter);  // a --gtest_filter on the command line still decides
  ::testing::InitGoogleTest(&argc, argv);
  // SETUP_RUN_WINE_LIMITED=1 runs them all the same, to look at what Wine does.
  if (testing_support::UnderWine() && !GTEST_FLAG_GET(list_tests) && !std::getenv("SETUP_RUN_WINE_LIMITED")) {
    const std::string wanted = GTEST_FLAG_GET(filter);
    std::string names;
    for (const auto& test : kWineLimited) {
      if (wanted == test.name) {
        std::printf("Skipped under Wine: %s: %s\n", test.name, test.reason);
        return 77;
      }
      names += (names.empty() ? "" : ":") + std::string(test.name);
    }
    // A run of several tests leaves them out.
    GTEST_FLAG_SET(filter, wanted + (wanted.find('-') == std::string::npos ? "-" : ":") + names);
  }
  return RUN_ALL_TESTS();
}
