// Roads only the emulation can lay out: Exit starting the installed program and the release notes for
// real (the product's program and the text editor are POSIX shell scripts here, which record that they
// ran; what Exit hands to WinExec on any system is checked in install_flow_test.cc), a network share
// (a folder of the root's dosdevices/unc), and a product folder at a drive's root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "setup/unit2.h"
#include "support/installer_harness.h"
#include "support/process_state.h"
#include "support/registry_reader.h"
#include "win/posix/system_root.h"
#include "win/registry.h"
#include "win/shell_link.h"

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

// "Install to:" a network folder: every step of the installation takes it. The files land in the share,
// the product key holds the text as typed, and the shortcuts record their targets on the share.
TEST(NetworkFolder, EveryStepOfTheInstallationWorksOnAShare) {
  InstallerHarness h;
  const std::string share = h.root.host() + "/dosdevices/unc/FileServer/Products";
  fs::create_directories(share);
  const std::string typed = "\\\\fileserver\\products/Vantiro";
  h.InstallSkippingSignUp(typed, /*desktop_icon=*/true);
  h.AnswerBoxesThenExit();
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(h.boxes.empty()) << h.boxes[0].text;
  for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
    const std::string target =
        name == "uninst1.exe" ? h.root.drive_c() + "/windows/" + name : share + "/Vantiro/" + name;
    EXPECT_EQ(TempRoot::ReadFile(target), content) << name;
    EXPECT_FALSE(TempRoot::Exists(h.source + "/" + name)) << name;
  }
  auto installdir = testing_support::ReadRegValue(win::HKEY_LOCAL_MACHINE, "Software\\vnta", "installdir");
  ASSERT_TRUE(installdir);
  EXPECT_EQ(installdir->text(), typed);
  const std::string profile = h.root.drive_c() + "/users/" + win::ProfileUserName();
  const std::string menu = profile + "/Start Menu/Programs/Vantiro";
  for (const auto& [link, target] : std::vector<std::pair<std::string, std::string>>{
           {profile + "/Desktop/Vantiro.lnk", "\\\\fileserver\\products\\Vantiro\\vantro.exe"},
           {menu + "/Vantiro.lnk", "\\\\fileserver\\products\\Vantiro\\vantro.exe"},
           {menu + "/ReadMe.lnk", "\\\\fileserver\\products\\Vantiro\\readme.txt"},
           {menu + "/Uninstall.lnk", "C:\\windows\\uninst1.exe"}}) {
    win::ShellLinkData data;
    std::string why;
    ASSERT_TRUE(win::ParseShellLink(TempRoot::ReadFile(link), data, &why)) << link << ": " << why;
    EXPECT_EQ(data.local_base_path, target) << link;
  }
}

// Started at a drive's root, setup's product folder is "C:\" and its source paths hold two backslashes
// ("C:\\\\vantro.exe"): every file still moves, and the record of the moves goes at the end.
TEST(ProductFolderAtARoot, EveryFileMovesAndNothingIsLeft) {
  InstallerHarness h;
  const std::string root = h.root.drive_c();
  for (const auto& [name, content] : InstallerHarness::ProductFiles())
    TempRoot::WriteFile(root + "/" + name, content);
  ASSERT_EQ(chdir(root.c_str()), 0);
  testing_support::ForgetProcessState();  // the start directory is taken afresh from the host's
  h.InstallSkippingSignUp("C:\\Program Files\\Vantiro");
  h.AnswerBoxesThenExit();
  EXPECT_EQ(h.Run(), 0);
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(setup::SourceDir, "C:\\\\");
  EXPECT_TRUE(h.boxes.empty()) << h.boxes[0].text;
  for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
    const std::string target =
        name == "uninst1.exe" ? root + "/windows/" + name : root + "/Program Files/Vantiro/" + name;
    EXPECT_EQ(TempRoot::ReadFile(target), content) << name;
    EXPECT_FALSE(TempRoot::Exists(root + "/" + name)) << name << " left the root";
  }
  EXPECT_FALSE(TempRoot::Exists(root + "/setup.moved"));
}

}  // namespace
