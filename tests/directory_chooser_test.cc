// The install directory chooser (Browse): what it shows and suggests, how clicks, keys, typing and the
// drive box move it, what its failures show, and what it leaves behind: the "Install to:" field, the
// process's current directory, and an installation that still takes its files from the start folder.
// The whole installer runs in-process on the headless backend against a fresh system root.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "setup/Unit1.h"
#include "setup/Unit3.h"
#include "setup/unit2.h"
#include "support/chooser_run.h"
#include "support/installer_harness.h"
#include "win/paths.h"

namespace {

namespace fs = std::filesystem;
using setup::Form1;
using setup::Form3;
using testing_support::ChooserRun;
using testing_support::InstallerHarness;
using testing_support::Items;
using testing_support::TempRoot;
using testing_support::View;
using ui::HeadlessBackend;
using ui::Key;

// The "Install to:" text before any Browse; each first test's install_to begins with it when the
// field is read first.
const char kDefaultInstallDir[] = "C:\\Program Files\\Vantiro";

TEST(DirectoryChooser, FirstBrowseShowsTheStartFolderAndOkReplacesTheDefault) {
  ChooserRun run;
  bool field_empty_before = false;
  run.h.AgreeWhenShown();
  // Runs before Browse: the chooser's field must be empty and its form hidden until the first
  // showing.
  run.Meanwhile([&] { field_empty_before = Form3->Edit1->Text().empty() && !Form3->Visible(); });
  run.LookAtMainField();
  run.Browse();
  run.Look();
  run.Meanwhile([] {
    EXPECT_EQ(Form3->Caption(), "Choose Installation Directory");
    EXPECT_EQ(Form3->ClientWidth(), 303);
    EXPECT_EQ(Form3->ClientHeight(), 265);
    EXPECT_EQ(Form3->BorderStyle, ui::bsSingle);
    EXPECT_EQ(Form3->BorderIcons, (ui::TBorderIcons{false, false, false}));
    EXPECT_EQ(Form3->Position, ui::poScreenCenter);
    // Tab order runs list, OK button, drive box, then field.
    std::vector<ui::TWinControl*> tab_order = {Form3->DirectoryListBox1, Form3->BitBtn1,
                                               Form3->DriveComboBox1, Form3->Edit1};
    EXPECT_EQ(Form3->TabSequence(), tab_order);
    EXPECT_EQ(Form3->DriveComboBox1->DirList(), Form3->DirectoryListBox1);
    EXPECT_EQ(Form3->DirectoryListBox1->ItemHeight, 16);
    EXPECT_FALSE(Form3->Edit1->ReadOnly);
  });
  run.Ok();
  run.LookAtMainField();
  run.Quit();
  EXPECT_EQ(run.h.Run(), 0);

  EXPECT_TRUE(field_empty_before);
  ASSERT_EQ(run.views.size(), 1u);
  const View& v = run.views[0];
  EXPECT_EQ(v.directory, "C:\\Temp\\Setup");
  EXPECT_EQ(v.items, (Items{"C:\\", "Temp", "Setup"}));  // the start folder holds files only
  EXPECT_EQ(v.selected, "Setup");
  // The suggestion is the list's directory plus "\Vantiro".
  EXPECT_EQ(v.field, "C:\\Temp\\Setup\\Vantiro");
  EXPECT_EQ(v.drive, 'C');
  EXPECT_TRUE(v.list_focused);
  // install_to gathers the field at each LookAtMainField: the default, then what OK wrote.
  EXPECT_EQ(run.install_to, (Items{kDefaultInstallDir, "C:\\Temp\\Setup\\Vantiro"}));
  // No message box appeared at any point.
  EXPECT_TRUE(run.h.boxes.empty());
}

TEST(DirectoryChooser, OneClickEntersASubfolderOrGoesUpAndTheSuggestionFollows) {
  ChooserRun run;
  // Extras holds Inner, Beta sits beside it, and Other sits beside Setup under Temp.
  fs::create_directories(run.h.source + "/Extras/Inner");
  fs::create_directories(run.h.source + "/Beta");
  fs::create_directories(run.h.root.drive_c() + "/Temp/Other");
  run.h.AgreeWhenShown();
  run.Browse();
  run.Look();
  run.Click("Extras");
  run.Look();
  run.Click("Temp");
  run.Look();
  run.Click("C:\\");
  run.Look();
  run.Ok();
  run.LookAtMainField();
  run.Quit();
  EXPECT_EQ(run.h.Run(), 0);

  ASSERT_EQ(run.views.size(), 4u);
  // Below the path chain come the current folder's subfolders in name order, Beta before Extras.
  EXPECT_EQ(run.views[0].items, (Items{"C:\\", "Temp", "Setup", "Beta", "Extras"}));
  struct Expected {
    const char* directory;
    const char* selected;
    const char* field;
  } expected[] = {
      {"C:\\Temp\\Setup", "Setup", "C:\\Temp\\Setup\\Vantiro"},
      {"C:\\Temp\\Setup\\Extras", "Extras", "C:\\Temp\\Setup\\Extras\\Vantiro"},
      {"C:\\Temp", "Temp", "C:\\Temp\\Vantiro"},
      {"C:\\", "C:\\", "C:\\Vantiro"},  // a drive root: one backslash
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.views[i].directory, expected[i].directory);
    EXPECT_EQ(run.views[i].selected, expected[i].selected);
    EXPECT_EQ(run.views[i].field, expected[i].field);
    // The process's current directory follows each single click.
    EXPECT_EQ(run.views[i].current, expected[i].directory);
  }
  EXPECT_EQ(run.views[1].items, (Items{"C:\\", "Temp", "Setup", "Extras", "Inner"}));
  // At Temp, the list shows its subfolders Other and Setup in name order.
  EXPECT_EQ(run.views[2].items, (Items{"C:\\", "Temp", "Other", "Setup"}));
  EXPECT_EQ(run.install_to, (Items{"C:\\Vantiro"}));
}

TEST(DirectoryChooser, ArrowKeysEnterFoldersAndGoUp) {
  ChooserRun run;
  fs::create_directories(run.h.source + "/Alpha/Inner");
  fs::create_directories(run.h.source + "/Beta");
  run.h.AgreeWhenShown();
  run.Browse();
  // Tracing from Setup (list C:\, Temp, Setup, Alpha, Beta): Down enters Alpha, and Down again
  // enters Inner. Up twice returns to Setup. End enters the last entry, Beta, and Home enters the
  // first, C:\.
  for (Key key : {Key::Down, Key::Down, Key::Up, Key::Up, Key::End, Key::Home}) {
    run.Press(key);
    run.Look();
  }
  run.Ok();
  run.Quit();
  EXPECT_EQ(run.h.Run(), 0);

  const char* expected[] = {"C:\\Temp\\Setup\\Alpha", "C:\\Temp\\Setup\\Alpha\\Inner",
                            "C:\\Temp\\Setup\\Alpha", "C:\\Temp\\Setup",
                            "C:\\Temp\\Setup\\Beta",  "C:\\"};
  ASSERT_EQ(run.views.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(run.views[i].directory, expected[i]) << i;
    EXPECT_EQ(run.views[i].field, std::string(expected[i]) + (i == 5 ? "" : "\\") + "Vantiro") << i;
  }
}

TEST(DirectoryChooser, TypingIsKeptExactlyByOkAndDiscardedByMoving) {
  // Forward slash, lower-case drive and outer spaces, to show OK keeps the text unchanged.
  const std::string typed = "d:/Games\\  My Vantiro  ";
  struct Case {
    bool move_after_typing;
    std::string install_to;
  } cases[] = {{false, typed}, {true, "C:\\Temp\\Vantiro"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.move_after_typing);
    ChooserRun run;
    run.h.AgreeWhenShown();
    run.Browse();
    run.TypeInField(typed);
    // From Setup, clicking Temp replaces the typing with Temp's suggestion, C:\Temp\Vantiro.
    if (c.move_after_typing) run.Click("Temp");
    run.Ok();
    run.LookAtMainField();
    run.Quit();
    EXPECT_EQ(run.h.Run(), 0);
    EXPECT_EQ(run.install_to, (Items{c.install_to}));
  }
}

TEST(DirectoryChooser, DriveDMovesListAndSuggestionAndTheNextShowingReturnsToC) {
  ChooserRun run;
  // Maps drive D to a folder under the root and returns that folder's path.
  std::string d = run.h.root.MapDrive('d', "drive_d");
  fs::create_directories(d + "/Data/Inner");
  run.h.AgreeWhenShown();
  run.Browse();
  // Choosing D shows D's root, whose suggestion is D:\Vantiro.
  run.ChooseDrive('D');
  run.Look();
  run.Click("Data");
  run.Look();
  run.Ok();
  run.LookAtMainField();
  // OK left D:\Data as the process's current directory.
  run.Meanwhile([] { EXPECT_EQ(win::GetCurrentDirectoryA(), "D:\\Data"); });
  // This showing starts on drive C, not on D where the last one ended.
  run.Browse();
  run.Look();
  run.Ok();
  run.LookAtMainField();
  run.Quit();
  EXPECT_EQ(run.h.Run(), 0);

  ASSERT_EQ(run.views.size(), 3u);
  EXPECT_EQ(run.views[0].directory, "D:\\");
  EXPECT_EQ(run.views[0].items, (Items{"D:\\", "Data"}));
  EXPECT_EQ(run.views[0].field, "D:\\Vantiro");
  EXPECT_EQ(run.views[0].drive, 'D');
  EXPECT_EQ(run.views[1].directory, "D:\\Data");
  EXPECT_EQ(run.views[1].field, "D:\\Data\\Vantiro");
  EXPECT_EQ(run.views[2].directory, "C:\\Temp\\Setup");  // drive C's own current directory
  EXPECT_EQ(run.views[2].drive, 'C');
  EXPECT_EQ(run.views[2].field, "C:\\Temp\\Setup\\Vantiro");
  EXPECT_EQ(run.views[2].current, "C:\\Temp\\Setup");
  EXPECT_EQ(run.install_to, (Items{"D:\\Data\\Vantiro", "C:\\Temp\\Setup\\Vantiro"}));
  EXPECT_TRUE(run.h.boxes.empty());
}

TEST(DirectoryChooser, ClosingLeavesTheListsDirectoryCurrentAndTheNextShowingStartsThere) {
  ChooserRun run;
  fs::create_directories(run.h.source + "/Sub");
  run.h.AgreeWhenShown();
  run.Browse();
  run.Click("Sub");
  run.Ok();
  // OK leaves the list's last directory current, and the next showing starts there.
  run.Meanwhile([] { EXPECT_EQ(win::GetCurrentDirectoryA(), "C:\\Temp\\Setup\\Sub"); });
  run.Browse();
  run.Look();
  run.Ok();
  run.Quit();
  EXPECT_EQ(run.h.Run(), 0);
  ASSERT_EQ(run.views.size(), 1u);
  EXPECT_EQ(run.views[0].directory, "C:\\Temp\\Setup\\Sub");
  EXPECT_EQ(run.views[0].field, "C:\\Temp\\Setup\\Sub\\Vantiro");
  EXPECT_TRUE(run.views[0].list_focused) << "the last showing ended on OK; this one starts on the list";
}

TEST(DirectoryChooser, FolderRemovedMeanwhileShowsFileNotFoundAndChangesNothing) {
  ChooserRun run;
  fs::create_directories(run.h.source + "/Gone");
  run.ExpectRefusedWithNothingChanged(
      [&run] {
        // The folder is removed after it was listed but before the click reaches it.
        run.Meanwhile([&run] { fs::remove(run.h.source + "/Gone"); });
        run.Click("Gone");
      },
      "File not found.");
}

// Browsing moves the process's current directory along `route`, which ends at C:\; the installation
// still takes its files from the start folder, and goes where the chooser said.
void ExpectBrowsingLeavesTheSourceAlone(const std::function<void(ChooserRun&)>& route) {
  ChooserRun run;
  run.h.AgreeWhenShown();
  run.Browse();
  route(run);
  run.Ok();
  // The start folder, with its trailing backslash, is unchanged by the chooser's moves of the
  // current directory.
  run.Meanwhile([] { EXPECT_EQ(setup::SourceDir, "C:\\Temp\\Setup\\"); });
  run.h.Click([] { return Form1->BitBtn3; });
  run.h.Click([] { return Form1->BitBtn5; });
  run.h.ExitWith(false, false);
  EXPECT_EQ(run.h.Run(), 0);

  EXPECT_EQ(setup::SourceDir, "C:\\Temp\\Setup\\");
  EXPECT_EQ(setup::InstallDir, "C:\\Vantiro");
  // Every product file but the uninstaller lands in C:\Vantiro with its content, and none remains
  // in the start folder: the files are moved, not copied.
  for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
    if (name != setup::kUninstaller) {
      EXPECT_EQ(TempRoot::ReadFile(run.h.root.drive_c() + "/Vantiro/" + name), content);
    }
    EXPECT_FALSE(TempRoot::Exists(run.h.source + "/" + name)) << name;
  }
  EXPECT_TRUE(run.h.boxes.empty());
}

TEST(DirectoryChooser, BrowsingLeavesTheSourceAloneAndTheInstallMovesTheStartFoldersFiles) {
  // This route ends at C:\, as ExpectBrowsingLeavesTheSourceAlone requires.
  ExpectBrowsingLeavesTheSourceAlone([](ChooserRun& run) {
    run.Click("Temp");
    run.Click("C:\\");
  });
}

TEST(DirectoryChooser, BrowsingAnotherDriveLeavesTheSourceAloneAndTheInstallMovesTheStartFoldersFiles) {
  ExpectBrowsingLeavesTheSourceAlone([](ChooserRun& run) {
    fs::create_directories(run.h.root.MapDrive('d', "drive_d") + "/Data");
    run.ChooseDrive('D');
    run.Click("Data");
    run.ChooseDrive('C');
    run.Click("C:\\");
  });
}

}  // namespace
