// An installation interrupted at any step of the move (the process ended there, as by a kill or a power
// cut; the interrupted run is a death test's child: forked on Linux, a new process on Windows) is
// finished by the next run in the same product folder: the files an interrupted run moved out
// are taken as installed while their targets hold them whole, and the rest of the work is done. A main
// program the product folder never held is still the copy-failure message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "setup/Unit1.h"
#include "setup/move_record.h"
#include "setup/unit2.h"
#include "support/installer_harness.h"
#include "support/lnk_reader.h"
#include "support/registry_reader.h"
#include "win/temporary_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InstallerHarness;
using testing_support::kCopyFailedText;
using testing_support::LnkLocalPath;
using testing_support::TempRoot;

const char kInstallDir[] = "C:\\Program Files\\Vantiro";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantiro";

// Agree, Install (with the desktop icon when asked), Skip; every message box answered and recorded, and
// Exit on the completion panel.
std::string typed_install_dir;
void ScriptInstall(InstallerHarness& h, const std::string& install_dir, bool desktop_icon) {
  typed_install_dir = install_dir;
  h.AgreeWhenShown();
  if (desktop_icon) h.Click([] { return setup::Form1->CheckBox1; });
  h.backend.Then([] { ui::HeadlessBackend::Type(setup::Form1->Edit1, typed_install_dir); });
  h.Click([] { return setup::Form1->BitBtn3; });
  h.Click([] { return setup::Form1->BitBtn5; });
  h.AnswerBoxesThenExit();
}

// Where the interrupted run ends, and whether it ends in the middle of that file's copy (its temporary
// half written beside the target, named by the run that is about to end).
const char* stop_at = nullptr;
std::string half_copy;  // host path of the temporary a copy in progress has written so far

void EndProcessAt(const char* step) {
  if (std::string(step) != stop_at) return;
  if (!half_copy.empty()) {
    fs::path target(half_copy);
    TempRoot::WriteFile((target.parent_path() / ("." + target.filename().string())).string() +
                            win::TemporarySuffix(win::CurrentWriter(), 1),
                        "half of");
  }
  std::_Exit(0);
}

// Runs the scripted installation in a child process that ends at `step`, as a killed installer would.
void InterruptAt(InstallerHarness& h, const char* step, const std::string& copying = "") {
  EXPECT_EXIT(
      {
        stop_at = step;
        half_copy = copying;
        setup::InstallStepForTests = EndProcessAt;
        h.Run();
        std::_Exit(3);  // the step never came
      },
      testing::ExitedWithCode(0), "")
      << "the run never reached " << step;
}

std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos)
      found.push_back(entry.path().filename().string());
  return found;
}

// Everything a finished installation shows: every shipped file whole at its target and gone from the
// product folder with the record of the moves, no temporary left, the four Start Menu links, the
// desktop link when ticked, and the registry records.
void ExpectInstalled(InstallerHarness& h, bool desktop_icon) {
  const std::string dir = h.Host(kInstallDir), windows = h.Host("C:\\windows");
  for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
    EXPECT_EQ(TempRoot::ReadFile((name == setup::kUninstaller ? windows : dir) + "/" + name), content)
        << name;
    EXPECT_FALSE(TempRoot::Exists(h.source + "/" + name)) << name;
  }
  EXPECT_FALSE(TempRoot::Exists(h.source + "/" + setup::kMoveRecordName));
  EXPECT_EQ(Leftovers(dir), std::vector<std::string>{});
  EXPECT_EQ(Leftovers(windows), std::vector<std::string>{});
  const std::string profile = h.root.profile();
  const std::string menu = profile + "/Start Menu/Programs/Vantiro";
  EXPECT_EQ(LnkLocalPath(menu + "/Vantiro.lnk"), std::string(kInstallDir) + "\\vantro.exe");
  EXPECT_EQ(LnkLocalPath(menu + "/vnhelp.lnk"), std::string(kInstallDir) + "\\vnhelp.doc");
  EXPECT_EQ(LnkLocalPath(menu + "/ReadMe.lnk"), std::string(kInstallDir) + "\\readme.txt");
  EXPECT_EQ(LnkLocalPath(menu + "/Uninstall.lnk"), "C:\\windows\\uninst1.exe");
  EXPECT_EQ(TempRoot::Exists(profile + "/Desktop/Vantiro.lnk"), desktop_icon);
  auto installdir = testing_support::ReadRegValue(win::HKEY_LOCAL_MACHINE, "Software\\vnta", "installdir");
  ASSERT_TRUE(installdir);
  EXPECT_EQ(installdir->text(), kInstallDir);
  auto uninstall = testing_support::ReadRegValue(win::HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString");
  ASSERT_TRUE(uninstall);
  EXPECT_EQ(uninstall->text(), "C:\\windows\\uninst1.exe");
}

struct Stage {
  const char* name;
  const char* step;     // where the first run ends
  const char* copying;  // the file being copied then (its half-written temporary stays), or ""
  bool desktop_icon;
};
const Stage kStages[] = {
    {"DuringTheMainProgramsCopy", "main program", "C:\\Program Files\\Vantiro\\vantro.exe", false},
    {"OnceTheMainProgramArrived", "main program copied", "", true},
    {"DuringAnotherFilesCopy", "vnhelp.doc", "C:\\Program Files\\Vantiro\\vnhelp.doc", false},
    {"WithSomeSourcesRemoved", "removed readme.txt", "", true},
    {"AfterEveryFileMoved", "removed vantro.exe", "", false},
    {"AfterEveryFileMovedWithTheDesktopIcon", "removed vantro.exe", "", true},
    {"AfterTheShortcuts", "shortcuts made", "", true},
};

void PrintTo(const Stage& stage, std::ostream* out) { *out << stage.name; }

// One test per stage: on Windows a death test's child runs its whole test again up to the interruption.
class ResumeAfterInterruption : public testing::TestWithParam<Stage> {};

TEST_P(ResumeAfterInterruption, TheNextRunFinishesTheInstallation) {
  const Stage& stage = GetParam();
  InstallerHarness h;
  ScriptInstall(h, kInstallDir, stage.desktop_icon);
  InterruptAt(h, stage.step, *stage.copying ? h.Host(stage.copying) : "");
  ASSERT_FALSE(HasFailure());

  ASSERT_EQ(h.Run(), 0);
  EXPECT_FALSE(setup::InstallFailed);
  EXPECT_TRUE(h.boxes.empty()) << h.boxes.front().text;
  ExpectInstalled(h, stage.desktop_icon);
}

INSTANTIATE_TEST_SUITE_P(Stages, ResumeAfterInterruption, testing::ValuesIn(kStages),
                         [](const testing::TestParamInfo<Stage>& stage) { return stage.param.name; });

// A main program missing from the product folder is installed only where a run recorded moving it, and
// only while that target holds it as moved; anything else is the copy-failure message, with nothing of
// the product touched. A record whose main program is no longer whole where it went can finish nothing
// and goes; one naming other targets is left as it is (the folder it names may still finish it).
struct Unrecorded {
  const char* name;
  bool interrupted;  // a first run ended after every file moved
  void (*change)(InstallerHarness& h);
  const char* rerun_install_dir;
  bool record_left;
};
const Unrecorded kUnrecorded[] = {
    {"NeverHeldNothingRecorded", false, [](InstallerHarness& h) { fs::remove(h.source + "/vantro.exe"); },
     kInstallDir, false},
    {"RecordedButTheInstalledCopyChangedSince", true,
     [](InstallerHarness& h) { TempRoot::WriteFile(h.Host(kInstallDir) + "/vantro.exe", "another build"); },
     kInstallDir, false},
    {"RecordedButTheInstalledCopyRemovedSince", true,
     [](InstallerHarness& h) { fs::remove(h.Host(kInstallDir) + "/vantro.exe"); }, kInstallDir, false},
    {"RecordedAsMovedToAnotherFolder", true, [](InstallerHarness&) {}, "C:\\Vantiro", true},
    {"ARecordInAForeignFormat", true,
     [](InstallerHarness& h) {
       TempRoot::WriteFile(h.source + "/" + setup::kMoveRecordName,
                           "vantro.exe|C:\\Program Files\\Vantiro\\vantro.exe|0|0\r\n");
     },
     kInstallDir, true},
};
void PrintTo(const Unrecorded& c, std::ostream* out) { *out << c.name; }

class MainProgramNotInTheProductFolder : public testing::TestWithParam<Unrecorded> {};

TEST_P(MainProgramNotInTheProductFolder, IsTheCopyFailureUnlessRecordedWholeAtThisTarget) {
  const Unrecorded& c = GetParam();
  InstallerHarness h;
  ScriptInstall(h, kInstallDir, false);
  if (c.interrupted) InterruptAt(h, "removed vantro.exe");
  ASSERT_FALSE(HasFailure());
  c.change(h);
  typed_install_dir = c.rerun_install_dir;
  const std::string main_target = h.Host(c.rerun_install_dir) + "/vantro.exe";
  const bool main_there = TempRoot::Exists(main_target);
  const std::string main_before = main_there ? TempRoot::ReadFile(main_target) : "";
  const std::string record = h.source + "/" + setup::kMoveRecordName;
  const std::string record_before = TempRoot::Exists(record) ? TempRoot::ReadFile(record) : "";

  ASSERT_EQ(h.Run(), 0);
  EXPECT_TRUE(setup::InstallFailed);
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].text, kCopyFailedText);
  ASSERT_EQ(TempRoot::Exists(main_target), main_there);
  if (main_there) {
    EXPECT_EQ(TempRoot::ReadFile(main_target), main_before);
  }
  ASSERT_EQ(TempRoot::Exists(record), c.record_left);
  if (c.record_left) {
    EXPECT_EQ(TempRoot::ReadFile(record), record_before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MainProgramNotInTheProductFolder, testing::ValuesIn(kUnrecorded),
                         [](const testing::TestParamInfo<Unrecorded>& unrecorded) {
                           return unrecorded.param.name;
                         });

// An uninstaller that cannot be placed (the Windows folder refuses it) gets no Uninstall entry and no
// Uninstall link pointing at nothing, and the message naming it says so.
TEST(ResumeInterruptedInstall, AnUninstallerThatCannotBePlacedGetsNoEntryAndNoLink) {
  InstallerHarness h;
  fs::create_directories(h.Host("C:\\windows\\uninst1.exe") + "/inside");  // a folder where it would go
  ScriptInstall(h, kInstallDir, false);
  ASSERT_EQ(h.Run(), 0);
  EXPECT_FALSE(setup::InstallFailed);
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].text,
            std::string("These files could not be installed: uninst1.exe.\r\rThey are still in "
                        "C:\\Temp\\Setup, the folder setup was started from.") +
                testing_support::kRecordKeptText + testing_support::kNoUninstallerText);
  EXPECT_FALSE(testing_support::ReadRegValue(win::HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"));
  const std::string menu = h.root.profile() + "/Start Menu/Programs/Vantiro";
  EXPECT_TRUE(TempRoot::Exists(menu + "/Vantiro.lnk"));
  EXPECT_FALSE(TempRoot::Exists(menu + "/Uninstall.lnk"));
  EXPECT_TRUE(TempRoot::Exists(h.source + "/uninst1.exe"));
  EXPECT_TRUE(TempRoot::Exists(h.source + "/" + setup::kMoveRecordName));
}

}  // namespace
