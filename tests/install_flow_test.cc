// The installer's road from the options page to the end, run in-process on the headless backend
// against real files in a fresh system root.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "setup/Unit1.h"
#include "setup/Unit3.h"
#include "setup/unit2.h"
#include "support/folder_rights.h"
#include "support/installer_harness.h"
#include "support/lnk_reader.h"
#include "support/loopback_server.h"
#include "support/registry_reader.h"
#include "win/process.h"
#include "win/registry.h"
#include "win/system_root.h"
#ifdef _WIN32
#include "support/win32/wine.h"
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::InstallerHarness;
using testing_support::kCopyFailedText;
using testing_support::kInstalledNames;
using testing_support::TempRoot;

void ExpectSourceWholeIn(const InstallerHarness& run) {
  for (const auto& [name, content] : InstallerHarness::ProductFiles())
    EXPECT_EQ(TempRoot::ReadFile(run.source + "/" + name), content) << name;
}

struct InstallFlow : ::testing::Test {
  InstallerHarness h;

  void SetInstallDir(const std::string& dir) {
    h.backend.Then([dir] { ui::HeadlessBackend::Type(setup::Form1->Edit1, dir); });
  }
  std::string Content(const std::string& name) const {
    for (const auto& [n, c] : InstallerHarness::ProductFiles())
      if (n == name) return c;
    return "";
  }
  void ExpectInstalledIn(const std::string& host_dir) const {
    for (const auto& name : kInstalledNames)
      EXPECT_EQ(TempRoot::ReadFile(host_dir + "/" + name), Content(name)) << name;
    EXPECT_EQ(TempRoot::ReadFile(h.root.drive_c() + "/windows/uninst1.exe"), Content(setup::kUninstaller));
  }
  void ExpectSourceEmptied() const {
    for (const auto& [name, content] : InstallerHarness::ProductFiles())
      EXPECT_FALSE(TempRoot::Exists(h.source + "/" + name)) << name;
  }
  void ExpectSourceWhole() const {
    for (const auto& [name, content] : InstallerHarness::ProductFiles())
      EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name;
  }
};

TEST_F(InstallFlow, DefaultInstallMovesTheFilesAndShowsCompletion) {
  bool completion_seen = false;
  h.InstallWithEmail("someone@example.org");
  h.backend.When([] { return setup::Form1->Panel2->Visible(); },
                 [&] {
                   completion_seen = true;
                   EXPECT_TRUE(setup::Form1->Panel1->Visible());  // completion lies over installing
                   EXPECT_FALSE(setup::Form1->Panel3->Visible());
                   EXPECT_FALSE(setup::Form1->Panel4->Visible());
                   EXPECT_FALSE(setup::Form1->BitBtn3->IsReachable());  // options covered
                   EXPECT_TRUE(setup::Form1->BitBtn3->Visible());       // but never hidden
                 });
  h.ExitWith(false, false);
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(completion_seen);
  ExpectInstalledIn(h.root.drive_c() + "/Program Files/Vantiro");
  ExpectSourceEmptied();
  EXPECT_EQ(setup::InstallDir, "C:\\Program Files\\Vantiro");
  EXPECT_EQ(setup::SourceDir, "C:\\Temp\\Setup\\");
  EXPECT_EQ(setup::WindowsDir, "C:\\windows");
  EXPECT_EQ(setup::UninstallerDir, "C:\\windows");
  EXPECT_TRUE(h.boxes.empty());
}

TEST_F(InstallFlow, InstallDirectoryShapes) {
  struct Case {
    const char* typed;
    const char* existing;   // made before the run, relative to drive_c
    const char* installed;  // where the files land, relative to drive_c
  } cases[] = {
      {"C:\\Tools\\Net\\Vantiro", "Tools", "Tools/Net/Vantiro"},  // missing levels made one by one
      {"C:\\Deep\\A\\B\\C", nullptr, "Deep/A/B/C"},
      {"C:\\Trail\\Vantiro\\", nullptr, "Trail/Vantiro"},  // trailing backslash: doubled separators
      {"C:\\Existing", "Existing", "Existing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    InstallerHarness run;
    if (c.existing) fs::create_directories(run.root.drive_c() + "/" + c.existing);
    run.AgreeWhenShown();
    run.Type([] { return setup::Form1->Edit1; }, c.typed);
    run.Click([] { return setup::Form1->BitBtn3; });
    run.Click([] { return setup::Form1->BitBtn5; });
    run.ExitWith(false, false);
    EXPECT_EQ(run.Run(), 0);
    for (const auto& name : kInstalledNames)
      EXPECT_TRUE(TempRoot::Exists(run.root.drive_c() + "/" + c.installed + "/" + name)) << name;
    EXPECT_EQ(setup::InstallDir, c.typed);
  }
}

TEST_F(InstallFlow, ExistingInstallationIsReplacedAndOldDocumentRemoved) {
  std::string dir = h.root.drive_c() + "/Program Files/Vantiro";
  for (const char* name :
       {setup::kMainExecutable, "vantro.doc", "readme.txt", "vnhelp.doc", "iplist.txt", "portslist.txt"})
    TempRoot::WriteFile(dir + "/" + name, "old");
  TempRoot::WriteFile(h.root.drive_c() + "/windows/uninst1.exe", "old");
  h.InstallWithEmail("");
  h.ExitWith(false, false);
  EXPECT_EQ(h.Run(), 0);
  ExpectInstalledIn(dir);
  EXPECT_FALSE(TempRoot::Exists(dir + "/vantro.doc"));
  ExpectSourceEmptied();
}

// A new product without some of the files the old one had: once its main program is in place, the old
// release notes and lists go (the new ones would have replaced them), while a file the product folder
// is missing because an earlier run moved it stays installed, as the record says it was moved.
TEST_F(InstallFlow, ReinstallRemovesOldFilesTheNewProductDoesNotShip) {
  std::string dir = h.root.drive_c() + "/Program Files/Vantiro";
  for (const char* name : {"vantro.exe", "readme.txt", "vnhelp.doc", "iplist.txt", "portslist.txt"})
    TempRoot::WriteFile(dir + "/" + name, "old");
  for (const char* name : {"readme.txt", "vnhelp.doc", "iplist.txt", "portslist.txt"})
    fs::remove(h.source + "/" + name);
  h.InstallWithEmail("");
  h.ExitWith(false, false);
  EXPECT_EQ(h.Run(), 0);
  EXPECT_FALSE(setup::InstallFailed);
  EXPECT_EQ(TempRoot::ReadFile(dir + "/vantro.exe"), Content("vantro.exe"));
  for (const char* name : {"readme.txt", "iplist.txt", "portslist.txt"})
    EXPECT_FALSE(TempRoot::Exists(dir + "/" + name)) << name;
  EXPECT_EQ(TempRoot::ReadFile(dir + "/vnhelp.doc"), "old") << "never deleted before copying: kept";
  ExpectSourceEmptied();
  EXPECT_FALSE(TempRoot::Exists(h.source + "/setup.moved"));
}

TEST_F(InstallFlow, MissingMainProgramStopsBeforeAnythingIsDeleted) {
  fs::remove(h.source + "/vantro.exe");
  std::string dir = h.root.drive_c() + "/Program Files/Vantiro";
  TempRoot::WriteFile(dir + "/vantro.exe", "previous installation");
  TempRoot::WriteFile(dir + "/readme.txt", "previous notes");
  bool completion_seen = false;
  h.InstallWithEmail("a@b.c");
  h.AnswerBox();
  h.backend.When([] { return setup::Form1 && setup::Form1->Panel2->Visible(); },
                 [&] { completion_seen = true; });
  EXPECT_EQ(h.Run(), 0);
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].caption, "Setup");
  EXPECT_EQ(h.boxes[0].text, kCopyFailedText);
  EXPECT_EQ(h.boxes[0].icon, ui::StockIcon::None);
  EXPECT_TRUE(setup::InstallFailed);
  EXPECT_FALSE(completion_seen);
  // The previous installation is whole; the rest of the product is still in the source.
  EXPECT_EQ(TempRoot::ReadFile(dir + "/vantro.exe"), "previous installation");
  EXPECT_EQ(TempRoot::ReadFile(dir + "/readme.txt"), "previous notes");
  for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
    if (name == setup::kMainExecutable) continue;
    EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name;
  }
  EXPECT_FALSE(TempRoot::Exists(h.root.drive_c() + "/windows/uninst1.exe"));
}

TEST_F(InstallFlow, UncopyableMainProgramShowsMessageAndKeepsTheSource) {
  // A folder where the program should go: the copy cannot replace it.
  fs::create_directories(h.root.drive_c() + "/Program Files/Vantiro/vantro.exe/inside");
  h.InstallWithEmail("a@b.c");
  h.AnswerBox();
  EXPECT_EQ(h.Run(), 0);
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].text, kCopyFailedText);
  EXPECT_TRUE(setup::InstallFailed);
  ExpectSourceWhole();
}

// Another shipped file that cannot be copied keeps its source and is named to the person before the
// completion panel; one missing from the source (moved by an earlier run) is no failure.
TEST_F(InstallFlow, OtherFilesThatCannotBeCopiedAreNamedAndKeepTheirSource) {
  const std::string kStill = ".\r\rThey are still in C:\\Temp\\Setup, the folder setup was started from.";
  struct Case {
    const char* name;
    std::function<void(InstallerHarness&)> fault;
    std::vector<std::string> not_installed;  // in the message, in this order
  } cases[] = {
      {"a folder stands at readme.txt's target",
       [](InstallerHarness& run) {
         fs::create_directories(run.root.drive_c() + "/Program Files/Vantiro/readme.txt/inside");
       },
       {"readme.txt"}},
      {"iplist.txt's source is a folder",
       [](InstallerHarness& run) {
         fs::remove(run.source + "/iplist.txt");
         fs::create_directories(run.source + "/iplist.txt/inside");
       },
       {"iplist.txt"}},
      {"portslist.txt's source is a pipe and the uninstaller cannot be replaced",
       [](InstallerHarness& run) {
         fs::remove(run.source + "/portslist.txt");
#ifdef _WIN32
         fs::create_directories(run.source +
                                "/portslist.txt/inside");  // Windows has no named FIFO in a folder
#else
         ASSERT_EQ(mkfifo((run.source + "/portslist.txt").c_str(), 0600), 0);
#endif
         fs::create_directories(run.root.drive_c() + "/windows/uninst1.exe/inside");
       },
       {"portslist.txt", setup::kUninstaller}},
      {"iplist.txt missing from the source",
       [](InstallerHarness& run) { fs::remove(run.source + "/iplist.txt"); },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerHarness run;
    c.fault(run);
    run.InstallWithEmail("");
    bool completion_before_message = false;
    if (!c.not_installed.empty())
      run.backend.When([] { return testing_support::OpenMessageBox() != nullptr; },
                       [&] {
                         completion_before_message = setup::Form1->Panel2->Visible();
                         run.boxes.push_back({});
                         run.boxes.back().text = testing_support::OpenMessageBox()->Message->Caption();
                         ui::HeadlessBackend::Click(testing_support::OpenMessageBox()->OkButton);
                       });
    run.ExitWith(false, false);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_FALSE(setup::InstallFailed);
    EXPECT_FALSE(completion_before_message);
    if (c.not_installed.empty()) {
      EXPECT_TRUE(run.boxes.empty());
    } else {
      std::string names;
      for (const auto& name : c.not_installed) names += (names.empty() ? "" : ", ") + name;
      ASSERT_EQ(run.boxes.size(), 1u);
      bool no_uninstaller =
          std::count(c.not_installed.begin(), c.not_installed.end(), setup::kUninstaller) != 0;
      EXPECT_EQ(run.boxes[0].text, "These files could not be installed: " + names + kStill +
                                       testing_support::kRecordKeptText +
                                       (no_uninstaller ? testing_support::kNoUninstallerText : ""));
    }
    // The record stays exactly while a file it lets a later run finish without is still here.
    EXPECT_EQ(TempRoot::Exists(run.source + "/setup.moved"), !c.not_installed.empty());
    for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
      bool failed = std::find(c.not_installed.begin(), c.not_installed.end(), name) != c.not_installed.end();
      EXPECT_EQ(TempRoot::Exists(run.source + "/" + name), failed) << name;
    }
    EXPECT_EQ(TempRoot::ReadFile(run.root.drive_c() + "/Program Files/Vantiro/vantro.exe"),
              Content(setup::kMainExecutable));
  }
}

// What the person is told of the Uninstall entry and shortcut is what the system holds afterwards: an
// uninstaller neither shipped nor in the Windows folder is said to be missing; an earlier one still there
// keeps the entry and shortcut working and is not called missing; the records of an earlier installation
// that name an uninstaller no longer there are said to stay.
TEST_F(InstallFlow, WhatIsSaidOfTheUninstallerIsSo) {
  const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantiro";
  const std::string kStill = ".\r\rThey are still in C:\\Temp\\Setup, the folder setup was started from.";
  struct Case {
    const char* name;
    bool shipped;              // else not in the product folder
    bool copy_fails;           // its source is a folder
    bool earlier_uninstaller;  // C:\windows\uninst1.exe before the run
    bool earlier_records;      // the Uninstall entry and Uninstall.lnk before the run
    std::string message;       // "" for no message
    bool entry_and_link;       // afterwards
  } cases[] = {
      {"not shipped, none in the Windows folder", false, false, false, false,
       "The uninstaller uninst1.exe is neither in C:\\Temp\\Setup nor in C:\\windows, so Vantiro gets no "
       "Uninstall entry and no Uninstall shortcut.",
       false},
      {"not shipped, an earlier one in use", false, false, true, true, "", true},
      {"its copy fails, an earlier one in use", true, true, true, true,
       "These files could not be installed: uninst1.exe" + kStill + testing_support::kRecordKeptText +
           "\r\rThe uninstaller already in C:\\windows stays, and Vantiro's Uninstall entry and Uninstall "
           "shortcut name it.",
       true},
      {"not shipped, the earlier records name one that is gone", false, false, false, true,
       "The uninstaller uninst1.exe is neither in C:\\Temp\\Setup nor in C:\\windows, so Vantiro gets no new "
       "Uninstall records: the Uninstall entry and the Uninstall shortcut of an earlier installation stay as "
       "they were, naming C:\\windows\\uninst1.exe, which is not there.",
       true},
      {"its copy fails, none there", true, true, false, false,
       "These files could not be installed: uninst1.exe" + kStill + testing_support::kRecordKeptText +
           testing_support::kNoUninstallerText,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerHarness run;
    const std::string menu = run.root.profile() + "/Start Menu/Programs/Vantiro";
    if (!c.shipped || c.copy_fails) fs::remove(run.source + "/uninst1.exe");
    if (c.copy_fails) fs::create_directories(run.source + "/uninst1.exe/inside");
    if (c.earlier_uninstaller) TempRoot::WriteFile(run.root.drive_c() + "/windows/uninst1.exe", "earlier");
    if (c.earlier_records) {
      win::HKEY key = nullptr;
      ASSERT_EQ(
          win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, kUninstallKey, win::KEY_ALL_ACCESS, &key, nullptr),
          win::ERROR_SUCCESS);
      const std::string data = "C:\\windows\\uninst1.exe";
      win::RegSetValueExA(key, "UninstallString", win::REG_SZ,
                          reinterpret_cast<const win::BYTE*>(data.c_str()),
                          static_cast<win::DWORD>(data.size() + 1));
      win::RegCloseKey(key);
      TempRoot::WriteFile(menu + "/Uninstall.lnk", "earlier link");
    }
    run.InstallWithEmail("");
    if (!c.message.empty()) run.AnswerBox();
    run.ExitWith(false, false);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_FALSE(setup::InstallFailed);
    if (c.message.empty()) {
      EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].text;
    } else {
      ASSERT_EQ(run.boxes.size(), 1u);
      EXPECT_EQ(run.boxes[0].text, c.message);
    }
    auto command = testing_support::ReadRegValue(win::HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString");
    EXPECT_EQ(command.has_value(), c.entry_and_link);
    if (command) {
      EXPECT_EQ(command->text(), "C:\\windows\\uninst1.exe");
    }
    EXPECT_EQ(TempRoot::Exists(menu + "/Uninstall.lnk"), c.entry_and_link);
  }
}

// "/" separates as "\\" does: typed throughout "Install to:", every step of the installation takes it.
// The product key keeps the text as typed; the files, the uninstall entry and the shortcuts land where
// the same path with backslashes would put them.
TEST_F(InstallFlow, SlashesInTheFolderWorkForEveryStep) {
  const std::string typed = "C:/Program Files/Vantiro";
  const std::string profile = h.root.profile();
  h.AgreeWhenShown();
  h.Click([] { return setup::Form1->CheckBox1; });  // the desktop icon too
  h.Type([] { return setup::Form1->Edit1; }, typed);
  h.Click([] { return setup::Form1->BitBtn3; });
  h.Click([] { return setup::Form1->BitBtn5; });
  h.ExitWith(false, false);
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(h.boxes.empty());
  ExpectInstalledIn(h.root.drive_c() + "/Program Files/Vantiro");
  ExpectSourceEmptied();
  auto installdir = testing_support::ReadRegValue(win::HKEY_LOCAL_MACHINE, "Software\\vnta", "installdir");
  ASSERT_TRUE(installdir);
  EXPECT_EQ(installdir->text(), typed);
  auto command = testing_support::ReadRegValue(
      win::HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantiro",
      "UninstallString");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->text(), "C:\\windows\\uninst1.exe");
  if (!testing_support::HaveLnkinfo()) GTEST_SKIP() << "reads shortcuts back with lnkinfo, not installed";
  const std::string menu = profile + "/Start Menu/Programs/Vantiro";
  for (const auto& [link, target] :
       std::vector<std::pair<std::string, std::string>>{{profile + "/Desktop/Vantiro.lnk", "vantro.exe"},
                                                        {menu + "/Vantiro.lnk", "vantro.exe"},
                                                        {menu + "/vnhelp.lnk", "vnhelp.doc"},
                                                        {menu + "/ReadMe.lnk", "readme.txt"}})
    EXPECT_EQ(testing_support::LnkLocalPath(link), "C:\\Program Files\\Vantiro\\" + target) << link;
}

// Escape is no button's key: on the options page and on the sign-up panel, wherever the focus is, it
// presses nothing, and the page stays as it was.
TEST(Keys, EscapePressesNothingOnTheOptionsPageOrTheSignUpPanel) {
  struct Case {
    const char* where;
    bool sign_up;  // on the sign-up panel, else the options page
    std::function<ui::TWinControl*()> focus;
  } cases[] = {
      {"options page, the folder field", false, [] { return setup::Form1->Edit1; }},
      {"options page, Install", false, [] { return setup::Form1->BitBtn3; }},
      {"options page, Quit", false, [] { return setup::Form1->BitBtn2; }},
      {"sign-up panel, the address", true, [] { return setup::Form1->Edit2; }},
      {"sign-up panel, OK", true, [] { return setup::Form1->BitBtn4; }},
      {"sign-up panel, Skip", true, [] { return setup::Form1->BitBtn5; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    InstallerHarness run;
    run.AgreeWhenShown();
    if (c.sign_up) run.Click([] { return setup::Form1->BitBtn3; });
    run.backend.Then([&] {
      c.focus()->SetFocus();
      ui::HeadlessBackend::Press(setup::Form1, ui::Key::Escape);
    });
    bool unchanged = false;
    run.backend.Then([&] {
      unchanged = setup::Form1->Visible() && setup::Form1->Panel3->Visible() == c.sign_up &&
                  !setup::Form1->Panel1->Visible() && !setup::Form1->Panel4->Visible() &&
                  !testing_support::OpenMessageBox() && !setup::Form3->Visible();
      ui::HeadlessBackend::CloseBox(setup::Form1);
    });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(unchanged);
    EXPECT_TRUE(run.backend.ScriptDone());
    EXPECT_TRUE(setup::InstallDir.empty()) << "nothing installed";
    ExpectSourceWholeIn(run);
  }
}

// The sign-up panel's OK lies where Install was: the second click of a double click on Install must
// not press it. The person's own choice (here Skip) decides; no notice is sent.
TEST_F(InstallFlow, ADoubleClickOnInstallLeavesTheSignUpChoiceToThePerson) {
  testing_support::LoopbackServer server("127.0.0.61", 9000);
  h.SetHostsEntry("127.0.0.61", setup::kSignUpHost);
  h.AgreeWhenShown();
  h.Click([] { return setup::Form1->BitBtn3; });
  h.backend.Then([] { ui::HeadlessBackend::Click(setup::Form1->BitBtn4, /*second_of_double=*/true); });
  bool still_signing_up = false;
  h.backend.Then([&] {
    still_signing_up = setup::Form1->Panel3->Visible() && !setup::Form1->Panel1->Visible() &&
                       !setup::Form1->Panel4->Visible();
  });
  h.Click([] { return setup::Form1->BitBtn5; });
  h.ExitWith(false, false);
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(still_signing_up);
  EXPECT_TRUE(setup::SkipSignUp);
  EXPECT_FALSE(server.ConnectionPending()) << "no notice without the person's choice";
  ExpectInstalledIn(h.root.drive_c() + "/Program Files/Vantiro");
}

TEST_F(InstallFlow, InstallingIntoTheSourceFolderLosesNothing) {
  for (const char* spelled : {"C:\\Temp\\Setup", "c:\\temp\\SETUP\\", "C:\\Temp\\..\\Temp\\Setup"}) {
    SCOPED_TRACE(spelled);
    InstallerHarness run;
    run.AgreeWhenShown();
    run.Type([] { return setup::Form1->Edit1; }, spelled);
    run.Click([] { return setup::Form1->BitBtn3; });
    run.Click([] { return setup::Form1->BitBtn5; });
    run.ExitWith(false, false);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.boxes.empty());
    for (const auto& name : kInstalledNames)
      EXPECT_EQ(TempRoot::ReadFile(run.source + "/" + name), Content(name)) << name;
    EXPECT_TRUE(TempRoot::Exists(run.root.drive_c() + "/windows/uninst1.exe"));
  }
}

TEST_F(InstallFlow, SkipAndOkWalkThePanelsAndFillAnEmptyAddress) {
  struct Case {
    bool skip;
    std::string typed, expected;
  } cases[] = {{false, "", "Not Specified"}, {true, "", "Not Specified"}, {false, "   ", "   "}};
  for (const auto& c : cases) {
    InstallerHarness run;
    run.AgreeWhenShown();
    run.Click([] { return setup::Form1->BitBtn3; });
    bool signup_focus = false;
    run.backend.Then([&] {
      signup_focus = setup::Form1->Panel3->Visible() && setup::Form1->Edit2->Focused();
      EXPECT_FALSE(setup::Form1->Edit1->IsReachable());
    });
    if (!c.typed.empty()) run.Type([] { return setup::Form1->Edit2; }, c.typed);
    run.Click([skip = c.skip] { return skip ? setup::Form1->BitBtn5 : setup::Form1->BitBtn4; });
    std::string email;
    int repaints = 0;
    run.backend.When([] { return setup::Form1->Panel2->Visible(); },
                     [&] {
                       email = setup::Form1->Edit2->Text();
                       repaints = run.backend.RepaintCount(*setup::Form1);
                       ui::HeadlessBackend::Click(setup::Form1->BitBtn2);  // covered: nothing happens
                     });
    run.ExitWith(false, false);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(signup_focus);
    EXPECT_EQ(email, c.expected);
    EXPECT_GE(repaints, 1);  // "Processing" was painted before the work began
    EXPECT_EQ(setup::SkipSignUp, c.skip);
  }
}

TEST_F(InstallFlow, QuitAndCloseBoxEndTheProgramWithNothingWritten) {
  for (int way = 0; way < 3; ++way) {
    InstallerHarness run;
    run.AgreeWhenShown();
    if (way == 2) run.Click([] { return setup::Form1->BitBtn3; });  // close box on the sign-up panel
    run.backend.Then([way] {
      if (way == 0)
        ui::HeadlessBackend::Click(setup::Form1->BitBtn2);
      else
        ui::HeadlessBackend::CloseBox(setup::Form1);
    });
    EXPECT_EQ(run.Run(), 0);
    for (const auto& [name, content] : InstallerHarness::ProductFiles())
      EXPECT_EQ(TempRoot::ReadFile(run.source + "/" + name), content);
    EXPECT_FALSE(TempRoot::Exists(run.root.drive_c() + "/Program Files/Vantiro"));
    EXPECT_FALSE(testing_support::ReadRegValue(win::HKEY_LOCAL_MACHINE, "Software\\vnta", "installdir"));
  }
}

// The completion panel comes up with the focus on Exit: Enter or Space there, with nothing clicked
// first, does what Exit does (starts what is ticked and ends the program).
TEST_F(InstallFlow, TheCompletionPanelHasTheFocusOnExit) {
  for (ui::Key key : {ui::Key::Enter, ui::Key::Space}) {
    SCOPED_TRACE(key == ui::Key::Enter ? "Enter" : "Space");
    InstallerHarness run;
    run.InstallWithEmail("");
    run.backend.When([] { return setup::Form1->Panel2->Visible(); },
                     [key] {
                       EXPECT_EQ(setup::Form1->ActiveControl(), setup::Form1->Button1);
                       ui::HeadlessBackend::Press(setup::Form1, key);
                     });
    std::vector<std::string> started;
    win::RecordWinExecForTests(&started);
    const int code = run.Run();
    win::RecordWinExecForTests(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(started.size(), 2u);  // both boxes come ticked
  }
}

// What Exit starts, as the command lines the installer hands to WinExec: nothing with both boxes
// cleared; else what is ticked, the program first, each path quoted (the installation directory holds
// a space: unquoted, a C:\Program.exe would start instead).
TEST_F(InstallFlow, ExitStartsExactlyWhatIsTicked) {
  const std::string program = "\"C:\\Program Files\\Vantiro\\vantro.exe\"";
  const std::string notes = "\"C:\\windows\\notepad.exe\" \"C:\\Program Files\\Vantiro\\readme.txt\"";
  struct Case {
    bool run_program, view_notes;
    std::vector<std::string> started;
  } cases[] = {
      {false, false, {}},
      {true, false, {program}},
      {false, true, {notes}},
      {true, true, {program, notes}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "run " << c.run_program << ", notes " << c.view_notes);
    InstallerHarness run;
#ifndef _WIN32
    // Started for real: an editor that does nothing (the seeded one would open a window). On Windows the
    // record takes the place of the start.
    const std::string editor = run.root.drive_c() + "/windows/notepad.exe";
    TempRoot::WriteFile(editor, "#!/bin/sh\n");
    fs::permissions(editor, fs::perms::owner_all);
#endif
    run.InstallWithEmail("");
    run.ExitWith(c.run_program, c.view_notes);
    std::vector<std::string> started;
    win::RecordWinExecForTests(&started);
    const int code = run.Run();
    win::RecordWinExecForTests(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(started, c.started);
  }
}

// Administrators run what is installed: every folder level the installation makes, and every file it
// installs, is theirs alone to change, whatever the parent allows (a drive's root lets every user change
// new folders) and whatever the product folder's files allow (a world-writable file from an archive).
TEST_F(InstallFlow, WhatTheInstallationMakesOnlyAdministratorsMayChange) {
  const std::string top = "C:\\Apps", dir = top + "\\Vantiro";
#ifndef _WIN32
  for (const auto& [name, content] : InstallerHarness::ProductFiles())
    fs::permissions(h.source + "/" + name, fs::perms::all);
  const mode_t umask_before = umask(0);  // the folders' mode is the installer's, not the umask's
#endif
  h.InstallSkippingSignUp(dir);
  h.AnswerBoxesThenExit();
  EXPECT_EQ(h.Run(), 0);
#ifndef _WIN32
  umask(umask_before);
#endif
  ExpectInstalledIn(h.Host(dir));
  for (const std::string& path : {top, dir, dir + "\\vantro.exe", dir + "\\readme.txt"})
    EXPECT_EQ(testing_support::OthersWhoMayChange(path), std::vector<std::string>{}) << path;
  for (const std::string& level : {top, dir}) {
#ifdef _WIN32
    if (testing_support::UnderWine()) {
      // Wine keeps of a folder's rights only what maps to the host's mode bits: SYSTEM and the owner full
      // control, and Everyone nothing (mode 0750), where a folder made without them grants Everyone read.
      EXPECT_EQ(testing_support::DaclText(level).find(";WD)"), std::string::npos)
          << testing_support::DaclText(level);
    } else {
      EXPECT_EQ(testing_support::DaclText(level),
                "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)");
    }
#else
    EXPECT_EQ(fs::status(h.Host(level)).permissions(), fs::perms(0755)) << level;
#endif
  }
}

}  // namespace
