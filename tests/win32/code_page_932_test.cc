// Paths on a double-byte code page. In code page 932 a character is one byte or two, and the second
// byte of two may have the code of "\", "|" or a letter: "ソ" is 0x83 0x5C, "ポ" 0x83 0x7C. Every walk of
// a path goes by characters, so such a folder can be checked, listed, entered, installed to, and hold
// shortcuts. This program runs under Wine in a Japanese locale (win32/wine-ja.sh), where the ANSI code
// page is 932.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/Unit1.h"
#include "setup/Unit3.h"
#include "setup/install_dir_check.h"
#include "setup/move_record.h"
#include "support/installer_harness.h"
#include "ui/file_controls.h"
#include "win/codepage.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/registry.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InstallerHarness;
using testing_support::kInstalledNames;
using Names = std::vector<std::string>;

const std::string kSo = "\x83\x5C";       // ソ: its trail byte is the code of "\"
const std::string kPo = "\x83\x7C";       // ポ: its trail byte is the code of "|"
const std::string kSmallYa = "\x83\x62";  // ャ: its trail byte is the code of "b"
const std::string kI = "\x83\x42";        // イ: its trail byte is the code of "B"

class CodePage932 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(win::MultiByteToWideChar(win::CP_ACP, kSo + kPo), u"\u30BD\u30DD")
        << "the ANSI code page is not 932: this program runs through tests/win32/wine-ja.sh";
  }
};

TEST_F(CodePage932, PathsAreWalkedByCharacters) {
  EXPECT_EQ(win::CharNext("a" + kPo + "b", 1), 3u);
  EXPECT_EQ(win::CharNext("a\x83", 1), 2u) << "a lead byte at the end stands alone";
  EXPECT_EQ(win::CharNext("ab", 2), 2u);

  EXPECT_EQ(win::PathComponents("C:\\" + kSo + "\\" + kPo + kSo), (Names{"C:", kSo, kPo + kSo}));
  EXPECT_EQ(win::FindForbiddenInName("C:\\" + kPo + kSo, 2), std::string::npos);
  EXPECT_EQ(win::FindForbiddenInName("C:\\" + kPo + "|", 2), 5u);
  EXPECT_FALSE(win::EndsWithSeparator("C:\\" + kSo));
  EXPECT_TRUE(win::EndsWithSeparator("C:\\" + kSo + "\\"));
  EXPECT_EQ(win::FindLastSeparator("C:\\a\\" + kSo), 4u);

  // Case folding leaves a two-byte character whole: ャ and イ differ only where a trail byte does.
  EXPECT_FALSE(win::EqualNoCase(kSmallYa, kI));
  EXPECT_TRUE(win::EqualNoCase("ab" + kSmallYa, "AB" + kSmallYa));
  EXPECT_EQ(win::CharUpperA(kSmallYa + "a"), kSmallYa + "A");

  struct Case {
    std::string path, full;
  } cases[] = {
      {"C:\\" + kSo + "\\" + kPo, "C:\\" + kSo + "\\" + kPo},
      {"c:\\" + kSo + "\\", "C:\\" + kSo},  // the separator goes, the character stays whole
      {"C:\\" + kPo + "\\..\\" + kSo, "C:\\" + kSo},
  };
  for (const auto& c : cases) {
    std::string full;
    EXPECT_TRUE(win::GetFullPathName(c.path, full)) << c.path;
    EXPECT_EQ(full, c.full) << c.path;
  }
  std::string full;
  EXPECT_FALSE(win::GetFullPathName("C:\\" + kPo + "|", full)) << "a '|' of its own is still refused";
}

TEST_F(CodePage932, TheInstallFolderCheckTakesTheCharactersAsTyped) {
  InstallerHarness h;  // a fresh system state, cleaned afterwards
  const std::string kFullPath = "Please enter the full path of a folder, such as C:\\Program Files\\Vantiro.";
  struct Case {
    std::string typed;
    std::string message;
  } cases[] = {
      {"C:\\" + kPo + "\\Vantiro", ""},
      {"C:\\Program Files\\" + kSo + kPo + kSo, ""},
      {"C:\\" + kPo + "|",
       "A folder name cannot contain any of these characters: < > : \" | ? *\r\r" + kFullPath},
      {"C:\\" + kSo + " ",
       "A folder name cannot end in a space or a full stop: \"" + kSo + " \".\r\r" + kFullPath},
      // 245 characters fit, whatever their bytes.
      {"C:\\" +
           [] {
             std::string s;
             for (int i = 0; i < 121; ++i) s += kSo;
             return s;
           }(),
       ""},
  };
  for (const auto& c : cases) EXPECT_EQ(setup::InstallDirProblem(c.typed), c.message) << c.typed;
}

// The record of moves reads back a target whose characters hold the separator's code as a trail byte,
// and matches targets by characters: another spelling in case is the same target, a character whose
// trail byte is another letter's case is not.
TEST_F(CodePage932, TheRecordOfMovesReadsBackTargetsNamedInTheCodePage) {
  InstallerHarness h;  // the product folder C:\Temp\Setup, swept with what it holds
  const std::string folder = "C:\\Temp\\Setup\\" + kPo + kSmallYa;
  const std::string target = folder + "\\vantro.exe";
  ASSERT_TRUE(win::CreateDirectoryA(folder, nullptr));
  ASSERT_TRUE(win::ReplaceFileContents(target, "the product"));
  setup::FileFingerprint print;
  ASSERT_TRUE(setup::FingerprintOf(target, print));
  setup::MoveRecord written;
  written.Load("C:\\Temp\\Setup\\", {{"vantro.exe", target}});
  written.Add({"vantro.exe", target, print});
  ASSERT_TRUE(written.Save());

  struct Case {
    std::string own_target;
    bool trusted;
  } cases[] = {
      {target, true},
      {"c:\\TEMP\\setup\\" + kPo + kSmallYa + "\\VANTRO.EXE", true},
      {"C:\\Temp\\Setup\\" + kPo + kI + "\\vantro.exe", false},
  };
  for (const auto& c : cases) {
    setup::MoveRecord read;
    read.Load("C:\\Temp\\Setup\\", {{"vantro.exe", c.own_target}});
    EXPECT_EQ(read.found() == setup::MoveRecord::Found::kTrusted, c.trusted) << c.own_target;
    EXPECT_EQ(read.HoldsWhole("vantro.exe"), c.trusted) << c.own_target;
  }
}

// Browse into a folder named in the code page, install below it with both kinds of shortcut, the
// desktop itself being such a folder.
TEST_F(CodePage932, AFolderNamedInTheCodePageIsChosenInstalledToAndGetsItsShortcuts) {
  // TempRoot's sweep does not meet a name outside ASCII again; this test removes its folder itself, by
  // its wide name, before and after.
  const fs::path wide_chosen(std::u16string(u"C:/\u30BD\u30DD"));
  std::error_code ec;
  fs::remove_all(wide_chosen, ec);
  struct RemoveAfter {
    const fs::path& path;
    ~RemoveAfter() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } remove_after{wide_chosen};

  InstallerHarness h;
  const std::string chosen = "C:\\" + kSo + kPo;
  const std::string desktop = chosen + "\\" + kSo;
  ASSERT_TRUE(win::CreateDirectoryA(chosen, nullptr));
  ASSERT_TRUE(win::CreateDirectoryA(desktop, nullptr));
  win::HKEY key = nullptr;
  ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER,
                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                 win::KEY_ALL_ACCESS, &key, nullptr),
            win::ERROR_SUCCESS);
  const std::string value = desktop + '\0';
  win::RegSetValueExA(key, "Desktop", win::REG_SZ, reinterpret_cast<const win::BYTE*>(value.data()),
                      static_cast<win::DWORD>(value.size()));
  win::RegCloseKey(key);

  Names listed;
  std::string suggested;
  h.AgreeWhenShown();
  h.Click([] { return setup::Form1->BitBtn1; });  // Browse
  h.backend.Then([&] {
    ui::TDirectoryListBox* list = setup::Form3->DirectoryListBox1;
    list->SetDirectory("C:\\");
    const Names& items = list->Items();
    auto at = std::find(items.begin(), items.end(), kSo + kPo);
    if (at != items.end()) list->UserDoubleClick(static_cast<int>(at - items.begin()));
  });
  h.backend.Then([&] {
    listed = setup::Form3->DirectoryListBox1->Items();
    suggested = setup::Form3->Edit1->Text();
  });
  h.Click([] { return setup::Form3->BitBtn1; });  // OK
  // Then one level more, not there yet: each level is made by characters.
  const std::string install_dir = chosen + "\\" + kPo + kSo + "\\Vantiro";
  h.Type([] { return setup::Form1->Edit1; }, install_dir);
  h.Click([] { return setup::Form1->CheckBox1; });  // the desktop icon
  h.Click([] { return setup::Form1->BitBtn3; });
  h.Click([] { return setup::Form1->BitBtn5; });  // Skip
  h.ExitWith(false, false);
  ASSERT_EQ(h.Run(), 0);

  EXPECT_EQ(listed, (Names{"C:\\", kSo + kPo, kSo})) << "the folder's level, then its subfolder";
  EXPECT_EQ(suggested, chosen + "\\Vantiro");
  EXPECT_TRUE(h.boxes.empty()) << h.boxes[0].text;
  for (const std::string& name : kInstalledNames)
    EXPECT_NE(win::GetFileAttributesA(install_dir + "\\" + name), win::INVALID_FILE_ATTRIBUTES) << name;
  std::vector<win::FindData> made;
  ASSERT_TRUE(win::ListDirectory(chosen, made));
  Names in_chosen;
  for (const auto& e : made) in_chosen.push_back(e.name);
  std::sort(in_chosen.begin(), in_chosen.end());
  EXPECT_EQ(in_chosen, (Names{kSo, kPo + kSo})) << "no folder named by half a character";
  EXPECT_NE(win::GetFileAttributesA(desktop + "\\Vantiro.lnk"), win::INVALID_FILE_ATTRIBUTES);
  std::vector<win::FindData> entries;
  ASSERT_TRUE(win::ListDirectory(desktop, entries));
  Names on_desktop;
  for (const auto& e : entries) on_desktop.push_back(e.name);
  EXPECT_EQ(on_desktop, Names{"Vantiro.lnk"});
}

}  // namespace
