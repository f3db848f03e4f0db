// How the emulation starts a program: the command line mapped to host arguments, scripts through
// their interpreter, the Windows directory's editor as the desktop's opener, Windows images through wine
// when it is on PATH, and the program left detached.
#include "win/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "support/scoped_env.h"
#include "support/temp_root.h"
#include "win/files.h"

namespace win {
namespace {

namespace fs = std::filesystem;
using testing_support::TempRoot;

// Waits (generously) for a file that another process writes.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 600 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return fs::exists(path);
}

class WinExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c_ = fs::canonical(root_.drive_c()).string();
    marker_ = root_.host() + "/marker";
    // A program that writes its arguments, one per line, and where its input comes from.
    WriteScript(c_ + "/Program Files/Tool/run.exe",
                "#!/bin/sh\n"
                "{ printf '%s\\n' \"$@\"; printf 'stdin=%s\\n' \"$(readlink /proc/$$/fd/0)\"; } > '" +
                    marker_ + ".tmp' && mv '" + marker_ + ".tmp' '" + marker_ + "'\n",
                0755);
    root_.WriteFile(c_ + "/Program Files/Tool/readme.txt", "notes");
  }

  static void WriteScript(const std::string& path, const std::string& text, unsigned mode) {
    TempRoot::WriteFile(path, text);
    fs::permissions(path, fs::perms(mode));
  }

  std::string Marker() {
    EXPECT_TRUE(WaitForFile(marker_));
    std::string text = TempRoot::ReadFile(marker_);
    fs::remove(marker_);
    return text;
  }

  TempRoot root_;
  std::string c_, marker_;
};

TEST_F(WinExecTest, StartsAProgramWithWindowsStyleArguments) {
  struct Case {
    std::string command_line, arguments;
  } cases[] = {
      // Unquoted program path with a space: found from its shortest existing prefix.
      {"C:\\Program Files\\Tool\\run.exe plain \"two words\" a\\\"q", "plain\ntwo words\na\"q\n"},
      // Quoted program; ".exe" is implied; a path argument with spaces is taken whole when it exists.
      {"\"c:\\program files\\tool\\RUN\" C:\\Program Files\\Tool\\readme.txt",
       c_ + "/Program Files/Tool/readme.txt\n"},
      // A missing path maps word by word, in UTF-8; a quoted one maps as a whole.
      {"C:\\Program Files\\Tool\\run.exe C:\\New\\Caf\xE9.txt \"C:\\Two Words\\x\" rel\\x",
       c_ + "/New/Caf\xC3\xA9.txt\n" + c_ + "/Two Words/x\nrel\\x\n"},
  };
  for (const auto& c : cases) {
    EXPECT_GT(WinExec(c.command_line, SW_SHOWNORMAL), 31u) << c.command_line;
    EXPECT_EQ(Marker(), c.arguments + "stdin=/dev/null\n") << c.command_line;
    // The program was started detached: nothing is left for this process to reap.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }
}

TEST_F(WinExecTest, RunsScriptsWithoutTheExecuteBitThroughTheirInterpreter) {
  fs::permissions(c_ + "/Program Files/Tool/run.exe", fs::perms(0644));
  EXPECT_GT(WinExec("\"C:\\Program Files\\Tool\\run.exe\" x", SW_SHOWNORMAL), 31u);
  EXPECT_EQ(Marker(), "x\nstdin=/dev/null\n");
}

TEST_F(WinExecTest, OpensReleaseNotesWithTheWindowsDirectorysEditor) {
  const std::string bin = root_.host() + "/bin";
  WriteScript(bin + "/xdg-open",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker_ + ".tmp' && mv '" + marker_ + ".tmp' '" +
                  marker_ + "'\n",
              0755);
  UINT result = 0;
  {
    testing_support::ScopedEnv path("PATH", bin + ":" + std::getenv("PATH"));
    testing_support::ScopedEnv display("DISPLAY", ":99");
    // The command line as the installer builds it on Exit: both paths quoted, a space in the document's.
    result = WinExec("\"" + WindowsDirectory() + "\\notepad.exe\" \"C:\\Program Files\\Tool\\readme.txt\"",
                     SW_SHOWNORMAL);
  }
  EXPECT_GT(result, 31u);
  std::string opened = Marker();
  ASSERT_FALSE(opened.empty());
  opened.pop_back();
  EXPECT_EQ(fs::canonical(opened), fs::canonical(c_ + "/Program Files/Tool/readme.txt"));
}

// A program started for the person runs in the folder it is given (the installation folder), not in
// the installer's, with the same arguments WinExec would give it; a folder that is not there fails the
// start, as on Windows.
TEST_F(WinExecTest, StartsAProgramForThePersonInTheFolderGiven) {
  WriteScript(c_ + "/Program Files/Tool/where.exe",
              "#!/bin/sh\n{ pwd -P; printf '%s\\n' \"$@\"; } > '" + marker_ + ".tmp' && mv '" + marker_ +
                  ".tmp' '" + marker_ + "'\n",
              0755);
  EXPECT_GT(StartForSignedInUser("\"C:\\Program Files\\Tool\\where.exe\" \"two words\"", SW_SHOWNORMAL,
                                 "C:\\Program Files\\Tool"),
            31u);
  EXPECT_EQ(Marker(), c_ + "/Program Files/Tool\ntwo words\n");
  EXPECT_LE(StartForSignedInUser("\"C:\\Program Files\\Tool\\where.exe\"", SW_SHOWNORMAL, "C:\\nowhere"),
            31u);
  EXPECT_FALSE(fs::exists(marker_));
}

// A Windows image runs through wine when wine is on PATH, with its host path and the arguments; without
// wine it cannot start, as a file of an unknown format.
TEST_F(WinExecTest, WindowsImagesRunThroughWineWhenItIsInstalled) {
  root_.WriteFile(c_ + "/windows.exe", std::string("MZ\x90\0", 4));
  const std::string with_wine = root_.host() + "/with-wine", without_wine = root_.host() + "/without-wine";
  WriteScript(with_wine + "/wine",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker_ + ".tmp' && mv '" + marker_ + ".tmp' '" +
                  marker_ + "'\n",
              0755);
  fs::create_directories(without_wine);
  {
    testing_support::ScopedEnv path("PATH", with_wine + ":/usr/bin:/bin");
    EXPECT_GT(WinExec("C:\\windows.exe plain", SW_SHOWNORMAL), 31u);
  }
  std::string started = Marker();
  ASSERT_EQ(started.find('\n'), started.size() - 7) << started;
  EXPECT_EQ(fs::canonical(started.substr(0, started.find('\n'))), fs::canonical(c_ + "/windows.exe"));
  EXPECT_EQ(started.substr(started.find('\n') + 1), "plain\n");

  testing_support::ScopedEnv path("PATH", without_wine);
  EXPECT_EQ(WinExec("C:\\windows.exe", SW_SHOWNORMAL), 11u);
}

}  // namespace
}  // namespace win
