// The install directory chooser (Browse) of a whole installer run in-process: what it shows at one
// moment, and a run scripted with the steps a person takes in it. Shared by the chooser's tests and
// those that only the emulation can make (posix/directory_chooser_test.cc).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "setup/Unit1.h"
#include "setup/Unit3.h"
#include "support/installer_harness.h"
#include "win/paths.h"

namespace testing_support {

using Items = std::vector<std::string>;

// What the chooser shows at one moment, and the process's current directory then.
struct View {
  std::string directory;
  Items items;
  std::string selected;
  std::string field;
  char drive = 0;
  bool list_focused = false;
  std::string current;
};

inline View LookAtChooser() {
  View v;
  ui::TDirectoryListBox* list = setup::Form3->DirectoryListBox1;
  v.directory = list->Directory();
  v.items = list->Items();
  v.selected = list->ItemIndex() >= 0 ? list->Items()[static_cast<size_t>(list->ItemIndex())] : "";
  v.field = setup::Form3->Edit1->Text();
  v.drive = setup::Form3->DriveComboBox1->Drive();
  v.list_focused = list->Focused();
  v.current = win::GetCurrentDirectoryA();
  return v;
}

inline bool ChooserUp() { return setup::Form3 && setup::Form3->Visible() && setup::Form3->AcceptsInput(); }

inline int EntryIndex(const std::string& name) {
  const Items& items = setup::Form3->DirectoryListBox1->Items();
  auto it = std::find(items.begin(), items.end(), name);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

inline int DriveIndex(char drive) {
  const auto& drives = setup::Form3->DriveComboBox1->Drives();
  auto it = std::find(drives.begin(), drives.end(), drive);
  return it == drives.end() ? -1 : static_cast<int>(it - drives.begin());
}

// One run of the installer with the steps a person takes in the chooser. Each step acts once the
// previous one's input has been handled.
struct ChooserRun {
  InstallerHarness h;
  std::vector<View> views;              // one per Look()
  std::vector<std::string> install_to;  // the main window's field, one per LookAtMainField()

  void Browse() {
    h.Click([] { return setup::Form1->BitBtn1; });
    h.backend.When(ChooserUp, [] {});
  }
  void Click(const std::string& entry) {
    h.backend.Then([entry] {
      int index = EntryIndex(entry);
      EXPECT_NE(index, -1) << entry;
      setup::Form3->DirectoryListBox1->UserSelect(index);
    });
  }
  void Press(ui::Key key) {
    h.backend.Then([key] { ui::HeadlessBackend::Press(setup::Form3, key); });
  }
  void ChooseDrive(char drive) {
    h.backend.Then([drive] {
      int index = DriveIndex(drive);
      EXPECT_NE(index, -1) << drive;
      setup::Form3->DriveComboBox1->UserSelect(index);
    });
  }
  void TypeInField(const std::string& text) {
    h.Type([] { return setup::Form3->Edit1; }, text);
  }
  void Look() {
    h.backend.Then([this] { views.push_back(LookAtChooser()); });
  }
  void LookAtMainField() {
    h.backend.Then([this] { install_to.push_back(setup::Form1->Edit1->Text()); });
  }
  void Ok() {
    h.Click([] { return setup::Form3->BitBtn1; });
  }
  void Quit() {
    h.Click([] { return setup::Form1->BitBtn2; });
  }
  // Does `action` once the loop would wait (between the person's steps).
  void Meanwhile(std::function<void()> action) { h.backend.Then(std::move(action)); }

  // Runs the installer to the chooser, takes the steps `refused` (which bring up an error box), answers
  // the box, then OK and Quit. Checks the box said `text` and that the chooser, the current directory
  // and the main window's field are as they were before the steps.
  void ExpectRefusedWithNothingChanged(const std::function<void()>& refused, const std::string& text) {
    h.AgreeWhenShown();
    Browse();
    Look();
    refused();
    h.AnswerBox();
    Look();
    Ok();
    LookAtMainField();
    Quit();
    EXPECT_EQ(h.Run(), 0);
    ASSERT_EQ(h.boxes.size(), 1u);
    EXPECT_EQ(h.boxes[0].text, text);
    EXPECT_EQ(h.boxes[0].caption, "Setup");
    EXPECT_EQ(h.boxes[0].icon, ui::StockIcon::Error);
    ASSERT_EQ(views.size(), 2u);
    const View& before = views[0];
    const View& after = views[1];
    EXPECT_EQ(after.directory, before.directory);
    EXPECT_EQ(after.items, before.items);
    EXPECT_EQ(after.field, before.field);
    EXPECT_EQ(after.drive, 'C');
    EXPECT_EQ(after.current, "C:\\Temp\\Setup");
    EXPECT_EQ(install_to, (Items{"C:\\Temp\\Setup\\Vantiro"}));
  }
};

}  // namespace testing_support
