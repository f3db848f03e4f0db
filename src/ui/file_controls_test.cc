// The directory list and drive box against real folders in a fresh system root, driven through the
// application's input path on the headless backend.
#include "ui/file_controls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_controls_fixture.h"
#include "ui/exceptions.h"
#include "ui/layout.h"
#include "win/paths.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// The list reads the current directory only when it is built, so it is made after the directory is
// set. "afile.txt" is a file and is left out, and the sort puts "beta" before "Beta2".
TEST_F(FileControls, ShowsThePathDownToTheDirectoryThenItsSubfoldersSorted) {
  MakeFolders({"Temp/Setup/beta", "Temp/Setup/Alpha", "Temp/Setup/gamma", "Temp/Setup/Beta2"});
  testing_support::TempRoot::WriteFile(root.drive_c() + "/Temp/Setup/afile.txt", "not a folder");
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Temp\\Setup"));
  TDirectoryListBox* list = NewList();  // takes the current directory when made
  EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup");
  EXPECT_EQ(list->Items(), (Items{"C:\\", "Temp", "Setup", "Alpha", "beta", "Beta2", "gamma"}));
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(list->PathLevels(), 3);

  // At a root there is a single path level, so the selection is index 0 and the subfolders follow
  // from index 1.
  list->SetDirectory("C:\\");
  EXPECT_EQ(list->Directory(), "C:\\");
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(list->Items().front(), "C:\\");
  EXPECT_NE(IndexOf(list, "Temp"), -1);
  EXPECT_NE(IndexOf(list, "windows"), -1);
}

// Each case builds a fresh list in `from`, selects `entry` and opens it; `changes` counts
// OnChange, which fires once for each real move and not for the list's own entry.
TEST_F(FileControls, OpenCurrentGoesWhereTheSelectedEntryLeads) {
  MakeFolders({"Temp/Setup/Alpha/Inner"});
  struct Case {
    const char* from;
    const char* entry;
    const char* to;
    int changes;
  } cases[] = {
      {"C:\\Temp\\Setup", "C:\\", "C:\\", 1},
      {"C:\\Temp\\Setup", "Temp", "C:\\Temp", 1},
      {"C:\\Temp\\Setup", "Setup", "C:\\Temp\\Setup", 0},  // its own entry: nothing to do
      {"C:\\Temp\\Setup", "Alpha", "C:\\Temp\\Setup\\Alpha", 1},
      {"C:\\", "Temp", "C:\\Temp", 1},  // below a root: one backslash
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " / " + c.entry);
    ASSERT_TRUE(win::SetCurrentDirectoryA(c.from));
    TDirectoryListBox* list = NewList();
    int changes = 0;
    list->OnChange = [&](TObject*) { ++changes; };
    list->SetItemIndex(IndexOf(list, c.entry));
    list->OpenCurrent();
    EXPECT_EQ(list->Directory(), c.to);
    EXPECT_EQ(win::GetCurrentDirectoryA(), c.to);
    EXPECT_EQ(changes, c.changes);
    // After any move, or none, the selection sits on the directory's own entry, the last path
    // level.
    EXPECT_EQ(list->Items()[static_cast<size_t>(list->ItemIndex())],
              list->Items()[static_cast<size_t>(list->PathLevels() - 1)]);
    // Deleted each round; no box is linked, so there is no back pointer to clear.
    delete list;
  }
}

TEST_F(FileControls, SetDirectoryIgnoresEmptyAndSameNameAndResolvesABareDrive) {
  MakeFolders({"Temp/Setup", "Other"});
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Temp\\Setup"));
  TDirectoryListBox* list = NewList();
  int changes = 0;
  list->OnChange = [&](TObject*) { ++changes; };
  // The empty path, and the current directory spelled the same or only in another case, are all
  // ignored: no move and no OnChange.
  for (const char* same : {"", "C:\\Temp\\Setup", "c:\\TEMP\\setup"}) {
    list->SetDirectory(same);
    EXPECT_EQ(changes, 0) << same;
    EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup") << same;
  }
  // The same folder spelt another way is a change: the list is read again.
  list->SetDirectory("C:\\Temp\\Setup\\..\\Setup");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup");

  // "C:" is drive C's current directory, as the system remembers it while another drive is current.
  std::string d = root.MapDrive('d', "drive_d");
  fs::create_directories(d + "/data");
  list->SetDirectory("D:\\data");
  EXPECT_EQ(list->Directory(), "D:\\data");
  list->SetDirectory("C:");
  EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup");
  EXPECT_EQ(win::GetCurrentDirectoryA(), "C:\\Temp\\Setup");
  // Three moves so far: the "..\Setup" spelling, D:\data, and back to C; Update below rebuilds
  // without moving and adds a fourth.
  EXPECT_EQ(changes, 3);
  list->Update();
  EXPECT_EQ(changes, 4);
}

// "Gone" is removed after the list has read it, so it is still listed but can no longer be
// entered.
TEST_F(FileControls, ADirectoryThatCannotBeEnteredRaisesItsTextAndChangesNothing) {
  MakeFolders({"Temp/Setup/Gone", "Temp/Setup/Kept"});
  root.MapDrive('d', "drive_d");
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Temp\\Setup"));
  TDirectoryListBox* list = NewList();
  TDriveComboBox* box = NewBox(list);
  fs::remove(root.drive_c() + "/Temp/Setup/Gone");  // after the list read it
  Items before = list->Items();
  int changes = 0;
  list->OnChange = [&](TObject*) { ++changes; };

  struct Case {
    const char* path;
    const char* text;
    int code;
  } cases[] = {
      {"C:\\Temp\\Setup\\Gone", "File not found", 2},
      {"C:\\Temp\\Missing\\Deeper", "Invalid filename", 3},
      {"C:\\Temp\\a|b", "I/O error 123", 123},
  };
  // The three failures are a folder that is gone, a missing parent, and a name holding '|', which
  // Windows forbids in paths and which has no text of its own, so its number is shown.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      list->SetDirectory(c.path);
      ADD_FAILURE() << "no error raised";
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), c.text);
      EXPECT_EQ(e.ErrorCode, c.code);
    }
    // After each failure the directory, the entries, the process's directory, the box's drive and
    // the OnChange count are all exactly as before.
    EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup");
    EXPECT_EQ(list->Items(), before);
    EXPECT_EQ(win::GetCurrentDirectoryA(), "C:\\Temp\\Setup");
    EXPECT_EQ(box->Drive(), 'C');
    EXPECT_EQ(changes, 0);
  }
}

TEST_F(FileControls, UserSelectionFiresOnClickOnlyWhenTheEntryChangesAndOnlyWhenReachable) {
  MakeFolders({"Temp/Setup/Alpha", "Temp/Setup/Beta"});
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Temp\\Setup"));
  TDirectoryListBox* list = NewList();
  form->ShowForm();
  std::vector<std::string> clicked;
  list->OnClick = [&](TObject*) { clicked.push_back(list->Items()[static_cast<size_t>(list->ItemIndex())]); };

  list->UserSelect(IndexOf(list, "Alpha"));
  list->UserSelect(IndexOf(list, "Alpha"));  // the same entry again
  list->UserSelect(99);                      // no such entry
  list->UserSelect(IndexOf(list, "Temp"));
  // All four posts are dispatched here: the repeated "Alpha" and the index 99 move nothing, so
  // OnClick runs only for "Alpha" and "Temp".
  app.ProcessMessages();
  EXPECT_EQ(clicked, (Items{"Alpha", "Temp"}));
  EXPECT_TRUE(list->Focused());

  // Disabled, and then with the form hidden, the posted selection is dropped at dispatch, so
  // neither adds a click.
  list->SetEnabled(false);
  list->UserSelect(IndexOf(list, "Beta"));
  app.ProcessMessages();
  list->SetEnabled(true);
  form->HideForm();
  list->UserSelect(IndexOf(list, "Beta"));
  app.ProcessMessages();
  EXPECT_EQ(clicked.size(), 2u);
  EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup");  // selecting alone opens nothing
}

TEST_F(FileControls, KeysMoveTheSelectionByEntryAndByPage) {
  for (int i = 0; i < 15; ++i) fs::create_directories(root.drive_c() + "/Many/f" + std::to_string(100 + i));
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Many"));
  // The entries are "C:\", "Many" and 15 folders, indexes 0 to 16, with the selection starting on
  // 1: Down gives 2, PageDown 12, then min(16, 22) = 16, Down stays, PageUp 16 - 10 = 6, Up 5,
  // Home 0, Up stays, End 16.
  TDirectoryListBox* list = NewList();  // 185 high: eleven entries show, a page moves ten
  form->ShowForm();
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  struct Step {
    Key key;
    int index;
  } steps[] = {{Key::Down, 2}, {Key::PageDown, 12}, {Key::PageDown, 16}, {Key::Down, 16}, {Key::PageUp, 6},
               {Key::Up, 5},   {Key::Home, 0},      {Key::Up, 0},        {Key::End, 16}};
  int expected_clicks = 0;
  int at = list->ItemIndex();
  for (const auto& s : steps) {
    HeadlessBackend::Press(form, s.key);
    app.ProcessMessages();
    EXPECT_EQ(list->ItemIndex(), s.index);
    // A step that leaves the index where it was, Down at 16 or Up at 0, must fire no OnClick.
    if (s.index != at) ++expected_clicks;
    at = s.index;
  }
  EXPECT_EQ(clicks, expected_clicks);
  EXPECT_EQ(list->Directory(), "C:\\Many");
}

TEST_F(FileControls, EnterAndDoubleClickOpenTheEntry) {
  MakeFolders({"Temp/Setup/Alpha/Inner"});
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Temp\\Setup"));
  TDirectoryListBox* list = NewList();
  form->ShowForm();
  // From Setup on index 2, Down moves to index 3, "Alpha", the first subfolder.
  HeadlessBackend::Press(form, Key::Down);  // selects Alpha only
  app.ProcessMessages();
  EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup");
  HeadlessBackend::Press(form, Key::Enter);
  app.ProcessMessages();
  EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup\\Alpha");
  list->UserDoubleClick(IndexOf(list, "Inner"));
  app.ProcessMessages();
  EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup\\Alpha\\Inner");
  // Inside Inner, "Temp" is an ancestor entry, so the double click goes up two levels at once.
  list->UserDoubleClick(IndexOf(list, "Temp"));
  app.ProcessMessages();
  EXPECT_EQ(win::GetCurrentDirectoryA(), "C:\\Temp");
}

TEST_F(FileControls, WithOpenOnClickArrowsWalkTheTree) {
  MakeFolders({"Temp/Setup/Alpha/Inner", "Temp/Setup/Beta"});
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Temp\\Setup"));
  TDirectoryListBox* list = NewList();
  // Opening in OnClick makes every move of the selection enter the entry, so the arrows walk down
  // into subfolders and back up through path levels.
  list->OnClick = [list](TObject*) { list->OpenCurrent(); };
  form->ShowForm();
  struct Step {
    Key key;
    const char* directory;
  } steps[] = {{Key::Down, "C:\\Temp\\Setup\\Alpha"},
               {Key::Down, "C:\\Temp\\Setup\\Alpha\\Inner"},
               {Key::Down, "C:\\Temp\\Setup\\Alpha\\Inner"},  // no subfolders: nowhere to go
               {Key::Up, "C:\\Temp\\Setup\\Alpha"},
               {Key::Home, "C:\\"},
               {Key::Enter, "C:\\"}};  // the selected entry is the folder the list is in already
  for (const auto& s : steps) {
    HeadlessBackend::Press(form, s.key);
    app.ProcessMessages();
    EXPECT_EQ(list->Directory(), s.directory);
  }
}

TEST_F(FileControls, ClickOnAFolderRemovedMeanwhileShowsFileNotFound) {
  MakeFolders({"Temp/Setup/Gone"});
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Temp\\Setup"));
  TDirectoryListBox* list = NewList();
  list->OnClick = [list](TObject*) { list->OpenCurrent(); };
  form->ShowForm();
  Items before = list->Items();
  // The entry for "Gone" stays listed while the folder is gone, so OnClick's OpenCurrent raises
  // EInOutError and leaves the list, its entries and the process's directory untouched.
  fs::remove(root.drive_c() + "/Temp/Setup/Gone");
  list->UserSelect(IndexOf(list, "Gone"));
  EXPECT_EQ(ErrorShown(), "File not found.");
  EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup");
  EXPECT_EQ(list->Items(), before);
  EXPECT_EQ(win::GetCurrentDirectoryA(), "C:\\Temp\\Setup");

  // The selection stayed on the entry: once the folder is back, Enter tries it again.
  fs::create_directories(root.drive_c() + "/Temp/Setup/Gone");
  HeadlessBackend::Press(form, Key::Enter);
  app.ProcessMessages();
  EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup\\Gone");
}

// D has no remembered directory yet, so choosing it lands the list on D's root.
TEST_F(FileControls, DriveBoxMovesTheListAndFollowsIt) {
  MakeFolders({"Temp/Setup"});
  std::string d = root.MapDrive('d', "drive_d");
  fs::create_directories(d + "/data/deep");
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Temp\\Setup"));
  TDirectoryListBox* list = NewList();
  TDriveComboBox* box = NewBox(list);
  form->ShowForm();
  int changes = 0;
  list->OnChange = [&](TObject*) { ++changes; };
  EXPECT_EQ(box->Drive(), 'C');
  ASSERT_NE(DriveIndex(box, 'D'), -1);
  EXPECT_EQ(box->Items()[static_cast<size_t>(DriveIndex(box, 'D'))], "d:");
  EXPECT_NE(DriveIndex(box, 'Z'), -1);  // the host's own root

  box->UserSelect(DriveIndex(box, 'D'));
  app.ProcessMessages();
  EXPECT_EQ(list->Directory(), "D:\\");
  EXPECT_EQ(win::GetCurrentDirectoryA(), "D:\\");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(box->Focused());

  list->SetDirectory("D:\\data\\deep");
  list->SetDirectory("C:");  // the list moves: the box follows
  EXPECT_EQ(box->Drive(), 'C');
  EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup");
  box->UserSelect(DriveIndex(box, 'D'));  // D remembers where it was
  app.ProcessMessages();
  EXPECT_EQ(list->Directory(), "D:\\data\\deep");
  EXPECT_EQ(box->Drive(), 'D');

  box->UserSelect(DriveIndex(box, 'D'));  // the drive already shown: nothing happens
  app.ProcessMessages();
  EXPECT_EQ(changes, 4);
}

// Box first, the name is kept until the list's Loaded links it; list first, the box's
// ApplyProperty finds the list at once. Either way the link is the same.
TEST_F(FileControls, LayoutLinksTheBoxToItsListInEitherOrder) {
  const char* box_text = "  object Box: TDriveComboBox\n    DirList = List\n  end\n";
  const char* list_text = "  object List: TDirectoryListBox\n    ItemHeight = 18\n  end\n";
  for (bool box_first : {true, false}) {
    SCOPED_TRACE(box_first ? "box first" : "list first");
    TForm* f = nullptr;
    app.CreateForm(f);
    std::string text = std::string("object F: TForm\n") + (box_first ? box_text : list_text) +
                       (box_first ? list_text : box_text) + "end\n";
    ApplyLayout(ParseLayout(text, "test"), *f);
    auto* box = dynamic_cast<TDriveComboBox*>(f->FindComponent("Box"));
    auto* list = dynamic_cast<TDirectoryListBox*>(f->FindComponent("List"));
    ASSERT_TRUE(box && list);
    EXPECT_EQ(box->DirList(), list);
    EXPECT_EQ(list->ItemHeight, 18);
  }
  TForm* f = nullptr;
  app.CreateForm(f);
  // "L" is found but is a label, so the box's ApplyProperty raises Exception rather than linking
  // it.
  EXPECT_THROW(
      ApplyLayout(ParseLayout("object F: TForm\n  object L: TLabel\n  end\n  object Box: TDriveComboBox\n"
                              "    DirList = L\n  end\nend\n",
                              "test"),
                  *f),
      Exception);
}

TEST_F(FileControls, EitherControlMayGoFirst) {
  MakeFolders({"Temp"});
  TDirectoryListBox* list = NewList();
  TDriveComboBox* box = NewBox(list);
  // Deleting the list clears the box's pointer in the list's destructor, so the box is left
  // unlinked rather than pointing at freed memory.
  delete list;
  EXPECT_EQ(box->DirList(), nullptr);
  // A box without a list just shows the drive chosen: no error, the current directory stays.
  form->ShowForm();  // a hidden box takes no input
  const std::string current = win::GetCurrentDirectoryA();
  ASSERT_NE(DriveIndex(box, 'Z'), -1);
  ASSERT_NE(box->Drive(), 'Z');
  box->UserSelect(DriveIndex(box, 'Z'));
  EXPECT_EQ(ErrorShown(), "");
  EXPECT_EQ(box->Drive(), 'Z');
  EXPECT_EQ(win::GetCurrentDirectoryA(), current);
  list = NewList();
  // Linking takes the list's drive at once through ListMoved.
  box->SetDirList(list);
  EXPECT_EQ(box->Drive(), list->Directory()[0]);  // linked, it shows the list's drive
  delete box;
  // The box's destructor cleared the list's back pointer, so this move never reaches the freed
  // box.
  list->SetDirectory("C:\\Temp");
  EXPECT_EQ(list->Directory(), "C:\\Temp");
}

}  // namespace
}  // namespace ui
