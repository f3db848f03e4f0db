// Exit starts the installed program and the release notes for real: the product's program and the text
// editor are POSIX shell scripts here, which record that they ran. What Exit hands to WinExec on any
// system is checked in install_flow_test.cc.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/installer_harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InstallerHarness;
using testing_support::TempRoot;

// Waits (real time) for a file a started program writes.
bool AppearsWithin(const std::string& path, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (TempRoot::Exists(path) && !TempRoot::ReadFile(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(ProgramsStartedOnExit, TheProgramAndTheReleaseNotesAsTickedRunForReal) {
  InstallerHarness h;
  std::string marks = h.root.host() + "/marks";
  fs::create_directories(marks);
  // The product records that it started; the text editor records the document it was given.
  const std::string program = "#!/bin/sh\necho started > '" + marks + "/program'\n";
  TempRoot::WriteFile(h.source + "/vantro.exe", program);
  fs::permissions(h.source + "/vantro.exe", fs::perms::owner_all);
  std::string editor = h.root.drive_c() + "/windows/notepad.exe";
  TempRoot::WriteFile(editor, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marks + "/editor'\n");
  fs::permissions(editor, fs::perms::owner_all);

  h.InstallWithEmail("");
  h.ExitWith(true, true);
  EXPECT_EQ(h.Run(), 0);
  ASSERT_TRUE(AppearsWithin(marks + "/program", 10));
  ASSERT_TRUE(AppearsWithin(marks + "/editor", 10));
  // The document arrives as one argument, spaces and all, mapped to the host.
  std::string document = TempRoot::ReadFile(marks + "/editor");
  EXPECT_NE(document.find("Program Files/Vantiro/readme.txt"), std::string::npos) << document;
}

}  // namespace
