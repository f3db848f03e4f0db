#include "win/process.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_root.h"

namespace win {
namespace {

namespace fs = std::filesystem;
using testing_support::TempRoot;

// A program that cannot start says why with WinExec's codes, whatever the spelling of its path.
TEST(WinExec, ProgramsThatCannotStartFailWithWinExecCodes) {
  TempRoot root;
  const std::string drive_c = fs::canonical(root.drive_c()).string();
  fs::create_directories(drive_c + "/Program Files/Tool");
  root.WriteFile(drive_c + "/text.exe", "just text");
  struct Case {
    std::string command_line;
    UINT result;
  } cases[] = {
      {"C:\\missing.exe", ERROR_FILE_NOT_FOUND},
      {"\"C:\\Program Files\\Tool\\missing.exe\"", ERROR_FILE_NOT_FOUND},
      {"C:\\Program Files\\Tool\\missing.exe", ERROR_FILE_NOT_FOUND},  // "C:\Program" is missing
      {"", ERROR_FILE_NOT_FOUND},
      {"C:\\text.exe", 11},  // a file that is no program
  };
  for (const auto& c : cases) EXPECT_EQ(WinExec(c.command_line, SW_SHOWNORMAL), c.result) << c.command_line;
}

// A program in a folder that does not exist, or on a drive that does not: the path is not found.
TEST(WinExec, ProgramInAMissingFolderFailsWithPathNotFound) {
  TempRoot root;
  for (const char* command_line : {"C:\\nowhere\\x.exe arg", "Q:\\x.exe"})
    EXPECT_EQ(WinExec(command_line, SW_SHOWNORMAL), ERROR_PATH_NOT_FOUND) << command_line;
}

// A program for the person goes through the shell only where that hands it fewer rights than the
// installer has; everywhere else it starts as WinExec starts it.
TEST(ChooseStartRoute, GoesThroughTheShellOnlyFromAnElevatedInstallerToAShellThatIsNot) {
  struct Case {
    StartSituation situation;
    StartRoute route;
  } cases[] = {
      {{true, true, false}, StartRoute::kAsShellChild},  // elevated, the desktop's shell is not
      {{true, true, true}, StartRoute::kDirect},         // the shell elevated too (Wine: one token for all)
      {{true, false, false}, StartRoute::kDirect},       // no shell to start from
      {{false, true, false}, StartRoute::kDirect},       // not elevated: nothing to give away
      {{false, true, true}, StartRoute::kDirect},       {{false, false, false}, StartRoute::kDirect},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseStartRoute(c.situation), c.route)
        << "elevated " << c.situation.elevated << ", shell found " << c.situation.shell_found
        << ", shell elevated " << c.situation.shell_elevated;
}

}  // namespace
}  // namespace win
