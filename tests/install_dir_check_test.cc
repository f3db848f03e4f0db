// The "Install to:" check on its own: which texts can be the installation folder, and what the person
// is told about those that cannot, against the real drives and files of a fresh system root (on Windows,
// the system's). The whole road (refused on the options page, nothing written) is in faults_test.cc and
// below for text typed outside the code page.
#include "setup/install_dir_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "setup/Unit1.h"
#include "setup/Unit3.h"
#include "support/installer_harness.h"
#include "support/temp_root.h"
#include "win/registry.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InstallerHarness;
using testing_support::TempRoot;

const std::string kFullPath = "Please enter the full path of a folder, such as C:\\Program Files\\Vantiro.";
const std::string kForbidden =
    "A folder name cannot contain any of these characters: < > : \" | ? *\r\r" + kFullPath;
const std::string kLost = "The folder name holds characters that cannot be used here.\r\r" + kFullPath;

std::string Reserved(const std::string& name) {
  return "\"" + name + "\" cannot be the name of a folder: Windows reserves it for a device.\r\r" + kFullPath;
}
std::string EndsBadly(const std::string& name) {
  return "A folder name cannot end in a space or a full stop: \"" + name + "\".\r\r" + kFullPath;
}
std::string AFile(const std::string& path) { return path + " is a file, not a folder.\r\r" + kFullPath; }
std::string NoDrive(char letter) {
  return std::string("There is no drive ") + letter + ": on this computer.\r\r" + kFullPath;
}
std::string DriveUnusable(char letter) {
  return std::string("Drive ") + letter +
         ": cannot be used: it has no disk in it, or the place it stands for is missing.\r\r" + kFullPath;
}

// Folders that cannot exist: each is refused with a message that names what is wrong, never passed on
// to fail later at the copy. Those that can exist pass, also when their names come close.
TEST(InstallDirCheck, FoldersThatCannotExistAreRefusedByWhatIsWrong) {
  TempRoot root;
  // Drive R: stands for a folder that is gone, as a network place or a removed stick leaves it.
  fs::remove_all(root.MapDrive('r', "gone"));
  struct Case {
    std::string typed;
    std::string message;  // "" when the folder can be made
  } cases[] = {
      {"Q:\\Vantiro", NoDrive('Q')},
      {"q:\\Vantiro", NoDrive('Q')},
      {"C:\\con\\Vantiro", Reserved("con")},
      {"C:\\CON", Reserved("CON")},
      {"C:\\Vantiro\\con.txt", Reserved("con.txt")},
      {"C:\\Program Files\\Nul .x\\Vantiro", Reserved("Nul .x")},
      {"C:\\aux", Reserved("aux")},
      {"C:\\a\\prn", Reserved("prn")},
      {"C:\\Com1\\b", Reserved("Com1")},
      {"C:\\lpt9.log", Reserved("lpt9.log")},
      {"C:\\Vantiro2 ", EndsBadly("Vantiro2 ")},
      {"C:\\Vantiro2.", EndsBadly("Vantiro2.")},
      {"C:\\Program Files \\Vantiro", EndsBadly("Program Files ")},
      {"C:\\Trailing. .", EndsBadly("Trailing. .")},
      {"C:\\windows\\notepad.exe\\Vantiro", AFile("C:\\windows\\notepad.exe")},
      {"c:\\WINDOWS\\notepad.exe\\a\\b", AFile("c:\\WINDOWS\\notepad.exe")},
      {"C:\\windows\\notepad.exe", AFile("C:\\windows\\notepad.exe")},
      {"C:\\windows\\notepad.exe\\", AFile("C:\\windows\\notepad.exe")},
      {"C:\\What?", kForbidden},  // a '?' the person typed is named as one
      // The superscript digits one to three make device names too (Windows-1252 0xB9, 0xB2, 0xB3).
      {"C:\\COM\xB9", Reserved("COM\xB9")},
      {"C:\\a\\com\xB2.txt\\b", Reserved("com\xB2.txt")},
      {"C:\\LPT\xB3 .log", Reserved("LPT\xB3 .log")},
      {"C:/Lpt\xB9/Vantiro", Reserved("Lpt\xB9")},
      // "/" separates as "\" does, from the first separator on.
      {"C:/windows/notepad.exe/Vantiro", AFile("C:/windows/notepad.exe")},
      {"C:/con", Reserved("con")},
      {"C:/Vantiro2 /x", EndsBadly("Vantiro2 ")},
      // No path: a server without a share, device paths.
      {"\\\\server", kFullPath},
      {"\\\\server\\", kFullPath},
      {"\\\\.\\C:\\Vantiro", kFullPath},
      {"\\\\?\\C:\\Vantiro", kFullPath},
      {"C:", kFullPath},
      // Names that come close to those, and folders that can be made.
      {"C:\\Program Files\\Vantiro", ""},
      {"C:\\console\\com10\\LPT\\conx.txt", ""},
      {"C:\\.con\\Vantiro", ""},
      {"C:\\ Leading space\\Two  Spaces\\a.b", ""},
      {"C:\\a\\..\\Vantiro", ""},
      {"C:\\.\\Vantiro", ""},
      {"C:\\windows\\New Folder\\Vantiro", ""},
      {"c:\\Windows", ""},
      {"C:/Program Files/Vantiro", ""},
      {"c:/windows\\New Folder/Vantiro/", ""},
      {"C:\\COM\xB4\\COM\xB9\xB9\\LPT\xB9"
       "0",
       ""},  // an accent, and names longer than the devices'
  };
  for (const auto& c : cases) EXPECT_EQ(setup::InstallDirProblem(c.typed), c.message) << c.typed;

  // The drive that is gone: Windows either still lists it (it cannot be used) or no longer does.
  const std::string gone = setup::InstallDirProblem("R:\\Vantiro");
  EXPECT_TRUE(gone == DriveUnusable('R') || gone == NoDrive('R')) << gone;
}

// A network folder "\\server\share\..." is a full path: taken when the share answers, else refused for
// the share, before anything is written.
TEST(InstallDirCheck, NetworkFoldersAreTakenWhenTheShareAnswers) {
  TempRoot root;
  const std::string unreachable =
      "Setup cannot reach the network folder \\\\nowhere\\none: the computer or the shared folder is not "
      "there, or you may not use it.\r\r" +
      kFullPath;
  struct Case {
    std::string typed;
    std::string message;
  } cases[] = {
      {"\\\\nowhere\\none\\Vantiro", unreachable},
      {"//nowhere/none/Vantiro",
       "Setup cannot reach the network folder //nowhere/none: the computer or the "
       "shared folder is not there, or you may not use it.\r\r" +
           kFullPath},
      {"\\\\nowhere\\none\\con", Reserved("con")},  // what the text says comes first
      {"\\\\nowhere\\none\\a|b", kForbidden},
  };
  for (const auto& c : cases) EXPECT_EQ(setup::InstallDirProblem(c.typed), c.message) << c.typed;
}

// A drive letter missing from the drives but recorded as the person's mapped network drive is one that
// setup cannot see (an elevated program does not see the person's mappings), not one the computer lacks:
// the message says so and offers the network path instead.
TEST(InstallDirCheck, ADriveMappedForThePersonButNotSeenIsSaidSo) {
  TempRoot root;
  auto map = [](const char* letter, const char* remote) {
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, std::string("Network\\") + letter,
                                   win::KEY_ALL_ACCESS, &key, nullptr),
              win::ERROR_SUCCESS);
    if (remote) {
      std::string data = std::string(remote) + '\0';
      win::RegSetValueExA(key, "RemotePath", win::REG_SZ, reinterpret_cast<const win::BYTE*>(data.data()),
                          static_cast<win::DWORD>(data.size()));
    }
    win::RegCloseKey(key);
  };
  map("Q", "\\\\fileserver\\products");
  map("P", nullptr);
  struct Case {
    std::string typed;
    std::string message;
  } cases[] = {
      {"Q:\\Vantiro",
       "Setup cannot see drive Q:, a network drive mapped for you (\\\\fileserver\\products): setup may be "
       "running as administrator, which does not see the drives you mapped.\r\rPlease enter the folder's "
       "network path instead, such as \\\\fileserver\\products\\Vantiro."},
      {"p:\\Vantiro",
       "Setup cannot see drive P:, a network drive mapped for you: setup may be running as administrator, "
       "which does not see the drives you mapped.\r\rPlease enter the folder's network path instead, such "
       "as \\\\server\\share\\Vantiro."},
      {"O:\\Vantiro", NoDrive('O')},
  };
  for (const auto& c : cases) EXPECT_EQ(setup::InstallDirProblem(c.typed), c.message) << c.typed;
}

TEST(InstallDirCheck, AQuestionMarkLeftByALostCharacterIsNotNamedAsTyped) {
  TempRoot root;
  struct Case {
    std::string typed;
    bool lost;
    std::string message;
  } cases[] = {
      {"C:\\Program Files\\??", true, kLost},
      {"C:\\Caf?\\<x>", true, kLost},
      {"C:\\Caf?", false, kForbidden},
      {"??", true, kFullPath},    // no path at all, whatever it held
      {"C:\\Caf\xE9", true, ""},  // the '?' is gone, and with it what was lost
  };
  for (const auto& c : cases) EXPECT_EQ(setup::InstallDirProblem(c.typed, c.lost), c.message) << c.typed;
}

// Typed outside the code page, on the options page or in the chooser (whose text becomes the field's):
// the message says so, and the options page stays. Typing that takes the '?' away clears the mark.
TEST(InstallDirCheck, TextTypedOutsideTheCodePageIsRefusedForWhatItHolds) {
  for (bool in_chooser : {false, true}) {
    SCOPED_TRACE(in_chooser ? "typed in the chooser" : "typed in the field");
    InstallerHarness h;
    h.AgreeWhenShown();
    if (in_chooser) {
      h.Click([] { return setup::Form1->BitBtn1; });
      h.backend.Then(
          [] { ui::HeadlessBackend::Type(setup::Form3->Edit1, "C:\\?? Programs", std::string::npos, true); });
      h.Click([] { return setup::Form3->BitBtn1; });  // OK
    } else {
      h.backend.Then([] {
        ui::HeadlessBackend::Type(setup::Form1->Edit1, "C:\\??", std::string::npos, true);
        // Typing on after the lost character: the '?' it left is still there.
        ui::HeadlessBackend::Type(setup::Form1->Edit1, "C:\\?? Programs");
      });
    }
    h.Click([] { return setup::Form1->BitBtn3; });
    h.AnswerBox();
    bool options_stay = false;
    h.backend.Then([&] {
      options_stay = !setup::Form1->Panel3->Visible() && setup::Form1->Edit1->Focused();
      ui::HeadlessBackend::Type(setup::Form1->Edit1, "C:\\Programs");
    });
    bool mark_gone = false;
    h.backend.Then([&] {
      mark_gone = !setup::Form1->Edit1->TextLostCharacters();
      ui::HeadlessBackend::Click(setup::Form1->BitBtn2);  // Quit
    });
    EXPECT_EQ(h.Run(), 0);
    ASSERT_EQ(h.boxes.size(), 1u);
    EXPECT_EQ(h.boxes[0].text, kLost);
    EXPECT_TRUE(options_stay);
    EXPECT_TRUE(mark_gone) << "typing the '?' away leaves a text the check takes as typed";
  }
}

}  // namespace
