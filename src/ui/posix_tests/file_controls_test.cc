// The directory list and drive box where only the emulated root can set the scene: a drive that is not
// ready (its link in dosdevices points at nothing) and a folder an ordinary POSIX user may not enter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/file_controls_fixture.h"
#include "support/unprivileged.h"
#include "ui/exceptions.h"
#include "win/paths.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// A drive whose mapping points at nothing is listed, but not ready: the list raises its error and the
// box shows it and returns to the list's drive. Neither moves the list or the current directory.
TEST_F(FileControls, DriveThatIsNotReadyRaisesItsErrorAndChangesNothing) {
  MakeFolders({"Temp/Setup"});
  fs::create_directory_symlink("../nowhere", root.host() + "/dosdevices/e:");
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Temp\\Setup"));
  TDirectoryListBox* list = NewList();
  TDriveComboBox* box = NewBox(list);
  Items before = list->Items();
  int changes = 0;
  list->OnChange = [&](TObject*) { ++changes; };
  try {
    list->SetDirectory("E:");
    ADD_FAILURE() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "I/O error 21");
    EXPECT_EQ(e.ErrorCode, 21);
  }
  EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup");
  EXPECT_EQ(list->Items(), before);
  EXPECT_EQ(box->Drive(), 'C');

  form->ShowForm();
  ASSERT_NE(DriveIndex(box, 'E'), -1);  // listed, though not ready
  box->UserSelect(DriveIndex(box, 'E'));
  EXPECT_EQ(ErrorShown(), "I/O error 21.");
  EXPECT_EQ(box->Drive(), 'C');
  EXPECT_EQ(list->Directory(), "C:\\Temp\\Setup");
  EXPECT_EQ(win::GetCurrentDirectoryA(), "C:\\Temp\\Setup");
  EXPECT_EQ(changes, 0);
}

TEST_F(FileControls, AFolderWithoutAccessShowsFileAccessDenied) {
  MakeFolders({"Temp/Locked", "Temp/Open"});
  ASSERT_EQ(chmod((root.drive_c() + "/Temp/Locked").c_str(), 0), 0);
  testing_support::GiveToUnprivilegedUser(root.host());
  std::string outcome = testing_support::RunUnprivileged([] {
    if (!win::SetCurrentDirectoryA("C:\\Temp")) return std::string("cannot reach C:\\Temp");
    TDirectoryListBox list(nullptr);
    std::string result;
    try {
      list.SetDirectory("C:\\Temp\\Locked");
      result = "entered";
    } catch (const EInOutError& e) {
      result = e.what();
    }
    return result + "|" + list.Directory() + "|" + win::GetCurrentDirectoryA();
  });
  EXPECT_EQ(outcome, "File access denied|C:\\Temp|C:\\Temp");
}

}  // namespace
}  // namespace ui
