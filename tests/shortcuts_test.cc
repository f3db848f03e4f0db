// The desktop icon and the Start Menu links, read back from disk with lnkinfo.
#include "setup/shortcuts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "setup/Unit1.h"
#include "setup/unit2.h"
#include "support/installer_harness.h"
#include "support/lnk_reader.h"
#include "ui/ole.h"
#include "win/com.h"
#include "win/registry.h"
#include "win/shell_link.h"
#include "win/system_root.h"

namespace {

namespace fs = std::filesystem;
using testing_support::HaveLnkinfo;
using testing_support::InstallerHarness;
using testing_support::LnkLocalPath;
using testing_support::TempRoot;

// Tests that read a shortcut back skip without lnkinfo, saying so; the others run.
constexpr char kNoLnkinfo[] = "reads shortcuts back with lnkinfo (liblnk-utils), which is not installed";

std::set<std::string> NamesIn(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

struct Shortcuts : ::testing::Test {
  InstallerHarness h;
  std::string profile = h.root.profile();
  std::string desktop = profile + "/Desktop";
  std::string menu = profile + "/Start Menu/Programs/Vantiro";

  // Agree, set the boxes, Install, then (after `before_ok`, when given) Skip.
  void Install(bool desktop_box, bool menu_box, std::function<void()> before_ok = nullptr) {
    h.AgreeWhenShown();
    h.backend.Then([desktop_box, menu_box] {
      if (setup::Form1->CheckBox1->Checked() != desktop_box)
        ui::HeadlessBackend::Click(setup::Form1->CheckBox1);
      if (setup::Form1->CheckBox2->Checked() != menu_box) ui::HeadlessBackend::Click(setup::Form1->CheckBox2);
    });
    h.Click([] { return setup::Form1->BitBtn3; });
    if (before_ok) h.backend.Then(before_ok);
    h.Click([] { return setup::Form1->BitBtn5; });
  }
};

TEST(ShortcutSets, DefaultsMakeTheFourStartMenuLinksAndBothBoxesFive) {
  if (!HaveLnkinfo()) GTEST_SKIP() << kNoLnkinfo;
  for (bool desktop_box : {false, true}) {
    InstallerHarness run;
    std::string dsk = run.root.profile() + "/Desktop";
    std::string mnu = run.root.profile() + "/Start Menu/Programs/Vantiro";
    run.AgreeWhenShown();
    if (desktop_box) run.Click([] { return setup::Form1->CheckBox1; });
    run.Click([] { return setup::Form1->BitBtn3; });
    run.Click([] { return setup::Form1->BitBtn5; });
    run.ExitWith(false, false);
    ASSERT_EQ(run.Run(), 0);
    EXPECT_EQ(NamesIn(mnu),
              (std::set<std::string>{"Vantiro.lnk", "vnhelp.lnk", "ReadMe.lnk", "Uninstall.lnk"}));
    EXPECT_EQ(LnkLocalPath(mnu + "/Vantiro.lnk"), "C:\\Program Files\\Vantiro\\vantro.exe");
    EXPECT_EQ(LnkLocalPath(mnu + "/vnhelp.lnk"), "C:\\Program Files\\Vantiro\\vnhelp.doc");
    EXPECT_EQ(LnkLocalPath(mnu + "/ReadMe.lnk"), "C:\\Program Files\\Vantiro\\readme.txt");
    EXPECT_EQ(LnkLocalPath(mnu + "/Uninstall.lnk"), "C:\\windows\\uninst1.exe");
    if (desktop_box) {
      EXPECT_EQ(NamesIn(dsk), std::set<std::string>{"Vantiro.lnk"});
      EXPECT_EQ(LnkLocalPath(dsk + "/Vantiro.lnk"), "C:\\Program Files\\Vantiro\\vantro.exe");
    } else {
      EXPECT_TRUE(NamesIn(dsk).empty());
    }
  }
}

TEST_F(Shortcuts, NeitherBoxTouchesNoShortcutAndCreatesNoObject) {
  TempRoot::WriteFile(menu + "/Vantiro.lnk", "someone else's");
  TempRoot::WriteFile(desktop + "/Vantiro.lnk", "someone else's");
  Install(false, false);
  int objects_at_completion = -1;
  h.backend.When([] { return setup::Form1->Panel2->Visible(); },
                 [&] {
                   objects_at_completion = win::LiveComObjects();
                   ui::HeadlessBackend::Click(setup::Form1->CheckBox3);
                   ui::HeadlessBackend::Click(setup::Form1->CheckBox4);
                   ui::HeadlessBackend::Click(setup::Form1->Button1);
                 });
  ASSERT_EQ(h.Run(), 0);
  EXPECT_EQ(objects_at_completion, 0);
  EXPECT_EQ(TempRoot::ReadFile(menu + "/Vantiro.lnk"), "someone else's");
  EXPECT_EQ(TempRoot::ReadFile(desktop + "/Vantiro.lnk"), "someone else's");
  EXPECT_EQ(NamesIn(menu).size(), 1u);
}

TEST_F(Shortcuts, ReinstallLeavesOneDesktopIconAndReplacesOldLinks) {
  if (!HaveLnkinfo()) GTEST_SKIP() << kNoLnkinfo;
  TempRoot::WriteFile(desktop + "/Vantiro.lnk", "old");
  TempRoot::WriteFile(desktop + "/vantro.lnk", "old");
  TempRoot::WriteFile(menu + "/vantro.lnk", "old, not deleted first: the save replaces it");
  TempRoot::WriteFile(menu + "/Uninstall.lnk", "old");
  Install(true, true);
  h.ExitWith(false, false);
  ASSERT_EQ(h.Run(), 0);
  EXPECT_EQ(NamesIn(desktop), std::set<std::string>{"Vantiro.lnk"});
  EXPECT_EQ(LnkLocalPath(desktop + "/Vantiro.lnk"), "C:\\Program Files\\Vantiro\\vantro.exe");
  EXPECT_EQ(NamesIn(menu),
            (std::set<std::string>{"Vantiro.lnk", "vnhelp.lnk", "ReadMe.lnk", "Uninstall.lnk"}));
  EXPECT_EQ(LnkLocalPath(menu + "/Uninstall.lnk"), "C:\\windows\\uninst1.exe");
}

TEST_F(Shortcuts, StartMenuWithoutItsProgramsFolderGivesNoLinksAndNoMessage) {
  if (!HaveLnkinfo()) GTEST_SKIP() << kNoLnkinfo;
  fs::remove_all(profile + "/Start Menu/Programs");
  Install(true, true);
  h.ExitWith(false, false);
  ASSERT_EQ(h.Run(), 0);
  EXPECT_TRUE(h.boxes.empty());
  EXPECT_FALSE(TempRoot::Exists(profile + "/Start Menu/Programs"));
  EXPECT_EQ(LnkLocalPath(desktop + "/Vantiro.lnk"), "C:\\Program Files\\Vantiro\\vantro.exe");
}

// Windows files take longer paths than a shortcut's target may be (259 characters): installed there,
// the product's shortcuts are missing, never files that point nowhere; the uninstaller's is made.
// "Install to:" refuses a folder this long, so the engine is driven directly here: a target the
// shell-link object refuses leaves that shortcut missing, and the others are made.
TEST_F(Shortcuts, TargetTooLongForAShortcutLeavesThatShortcutMissing) {
  if (!HaveLnkinfo()) GTEST_SKIP() << kNoLnkinfo;
  std::string dir = "C:\\" + std::string(200, 'a') + "\\" + std::string(50, 'b');
  h.AgreeWhenShown();
  h.backend.Then([&] {
    setup::getshellfolders();
    setup::InstallDir = dir;
    setup::UninstallerDir = "C:\\windows";
    setup::UninstallerPlaced = true;
    setup::LinkTarget = dir + "\\vantro.exe";
    setup::makedesktopshortcut();
    setup::makestartmenushortcuts();
    ui::HeadlessBackend::Click(setup::Form1->BitBtn2);  // Quit
  });
  ASSERT_EQ(h.Run(), 0);
  EXPECT_TRUE(h.boxes.empty());
  EXPECT_TRUE(NamesIn(desktop).empty());
  EXPECT_EQ(NamesIn(menu), std::set<std::string>{"Uninstall.lnk"});
  EXPECT_EQ(LnkLocalPath(menu + "/Uninstall.lnk"), "C:\\windows\\uninst1.exe");
}

// The user's Shell Folders key, opened for a change.
win::HKEY ShellFolders() {
  win::HKEY key = nullptr;
  EXPECT_EQ(win::RegOpenKeyExA(win::HKEY_CURRENT_USER,
                               "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                               win::KEY_ALL_ACCESS, &key),
            win::ERROR_SUCCESS);
  return key;
}

TEST_F(Shortcuts, MissingShellFolderValueMakesPathsAtTheCurrentDrivesRoot) {
  if (!HaveLnkinfo()) GTEST_SKIP() << kNoLnkinfo;
  win::HKEY folders = ShellFolders();
  ASSERT_EQ(win::RegDeleteValueA(folders, "Desktop"), win::ERROR_SUCCESS);
  win::RegCloseKey(folders);
  Install(true, false);
  h.ExitWith(false, false);
  ASSERT_EQ(h.Run(), 0);
  EXPECT_EQ(setup::DesktopDir, "");
  EXPECT_EQ(LnkLocalPath(h.root.drive_c() + "/Vantiro.lnk"), "C:\\Program Files\\Vantiro\\vantro.exe");
}

TEST_F(Shortcuts, NonStringDesktopValueStopsBeforeAnythingIsCopied) {
  win::HKEY folders = ShellFolders();
  const win::DWORD one = 1;
  ASSERT_EQ(win::RegSetValueExA(folders, "Desktop", win::REG_DWORD, reinterpret_cast<const win::BYTE*>(&one),
                                sizeof one),
            win::ERROR_SUCCESS);
  win::RegCloseKey(folders);
  Install(true, true);
  h.AnswerBox();
  h.backend.Then([] { ui::HeadlessBackend::CloseBox(setup::Form1); });
  ASSERT_EQ(h.Run(), 0);
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].text, "Invalid data type for 'Desktop'");
  EXPECT_EQ(h.boxes[0].icon, ui::StockIcon::Error);
  EXPECT_FALSE(TempRoot::Exists(h.root.drive_c() + "/Program Files/Vantiro/vantro.exe"));
  EXPECT_TRUE(TempRoot::Exists(h.source + "/vantro.exe"));
}

TEST_F(Shortcuts, ObjectThatCannotBeCreatedShowsTheErrorAndKeepsTheFiles) {
  // The component-object services end on this thread before OK is pressed: creation then fails.
  Install(true, true, [] { win::CoUninitialize(); });
  h.AnswerBox();
  bool completion = true;
  h.backend.Then([&] {
    completion = setup::Form1->Panel2->Visible();
    ui::HeadlessBackend::CloseBox(setup::Form1);
  });
  ASSERT_EQ(h.Run(), 0);
  win::CoInitialize(nullptr);  // balance the run's own CoUninitialize for the tests that follow
  ASSERT_EQ(h.boxes.size(), 1u);
  // The system's text for the code (the emulation's: "CoInitialize has not been called."; Wine has none,
  // and the code shows), with the full stop the error display adds after a letter or digit.
  std::string shown = ui::OleErrorMessage(win::CO_E_NOTINITIALIZED);
  if (static_cast<unsigned char>(shown.back()) > '.') shown += '.';
  EXPECT_EQ(h.boxes[0].text, shown);
  EXPECT_FALSE(completion);
  EXPECT_TRUE(TempRoot::Exists(h.root.drive_c() + "/Program Files/Vantiro/readme.txt"));
  EXPECT_FALSE(TempRoot::Exists(desktop + "/Vantiro.lnk"));
  EXPECT_FALSE(TempRoot::Exists(menu));
}

// A shortcut is given its target and nothing else: no arguments, working folder, description or icon,
// and the normal show command, as the file itself holds them.
TEST_F(Shortcuts, EachSetsOnlyItsTarget) {
  Install(true, true);
  h.ExitWith(false, false);
  ASSERT_EQ(h.Run(), 0);
  for (const std::string& link : {desktop + "/Vantiro.lnk", menu + "/Vantiro.lnk", menu + "/vnhelp.lnk",
                                  menu + "/ReadMe.lnk", menu + "/Uninstall.lnk"}) {
    SCOPED_TRACE(link);
    win::ShellLinkData data;
    std::string why;
    ASSERT_TRUE(win::ParseShellLink(TempRoot::ReadFile(link), data, &why)) << why;
    EXPECT_FALSE(data.local_base_path.empty());
    EXPECT_TRUE(data.arguments.empty());
    EXPECT_TRUE(data.working_dir.empty());
    EXPECT_TRUE(data.name.empty()) << "no description";
    EXPECT_TRUE(data.icon_location.empty());
    EXPECT_EQ(data.icon_index, 0);
    EXPECT_EQ(data.show_command, 1u) << "SW_SHOWNORMAL";
    EXPECT_EQ(data.hot_key, 0u);
  }
}

// The product shortcut is saved as vantro.lnk and renamed; when the old Vantiro.lnk cannot be removed
// (here a folder of that name, not empty), the rename fails without a word and vantro.lnk stays, a
// working shortcut, beside what was there.
TEST_F(Shortcuts, ARenameThatFailsKeepsTheProductShortcutAsVantroLnk) {
  if (!HaveLnkinfo()) GTEST_SKIP() << kNoLnkinfo;
  for (const std::string& folder : {desktop, menu})
    TempRoot::WriteFile(folder + "/Vantiro.lnk/inside", "kept");
  Install(true, true);
  h.ExitWith(false, false);
  ASSERT_EQ(h.Run(), 0);
  EXPECT_TRUE(h.boxes.empty());
  for (const std::string& folder : {desktop, menu}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(LnkLocalPath(folder + "/vantro.lnk"), "C:\\Program Files\\Vantiro\\vantro.exe");
    EXPECT_EQ(TempRoot::ReadFile(folder + "/Vantiro.lnk/inside"), "kept");
  }
  EXPECT_EQ(LnkLocalPath(menu + "/ReadMe.lnk"), "C:\\Program Files\\Vantiro\\readme.txt");
}

TEST(LinkNames, FilePartTakesWhatFollowsTheLastBackslash) {
  struct Case {
    const char *target, *before, *after;
  } cases[] = {{"C:\\Program Files\\Vantiro\\vantro.exe", "", setup::kMainExecutable},
               {"C:\\a\\", "x", ""},
               {"no-backslash", "kept", "kept"},
               {"", "kept", "kept"}};
  for (const auto& c : cases) {
    setup::LinkTarget = c.target;
    setup::LinkBaseName = c.before;
    setup::getfilepart();
    EXPECT_EQ(setup::LinkBaseName, c.after) << c.target;
  }
  setup::ResetLinkStateForTests();
}

}  // namespace
