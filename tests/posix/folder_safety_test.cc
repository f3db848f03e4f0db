// Folders others could change, and links where setup expects files and folders, laid out with POSIX
// modes, owners and symbolic links in the emulated root: an installation folder others may change asks
// first (No leaves the options page with nothing written), an installation folder that is a link is
// refused as a failed copy, and a product file that is a link or has a second name is not installed.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "setup/Unit1.h"
#include "setup/install_dir_trust.h"
#include "setup/unit2.h"
#include "support/installer_harness.h"
#include "win/registry.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InstallerHarness;
using testing_support::kCopyFailedText;
using testing_support::OpenMessageBox;
using testing_support::TempRoot;

bool ProductKeyWritten() {
  win::HKEY key = nullptr;
  const bool found = win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, "Software\\vnta", win::KEY_READ, &key) ==
                     win::ERROR_SUCCESS;
  if (key) win::RegCloseKey(key);
  return found;
}

std::string Listing(const std::string& folder) {
  std::string names;
  if (!fs::exists(folder)) return "(none)";
  for (const auto& entry : fs::directory_iterator(folder)) names += entry.path().filename().string() + " ";
  return names;
}

// A group that is not root's own private one, for a folder its members may write.
gid_t SomeOtherGroup() {
  for (const char* name : {"users", "staff", "nogroup", "daemon"})
    if (const group* entry = getgrnam(name)) return entry->gr_gid;
  return 1;
}

struct FolderCase {
  const char* what;
  const char* folder;  // under drive C, made before the run; the installation folder is folder + "/Vantiro"
  bool target_exists;  // the installation folder itself exists (else setup makes it)
  std::function<void(const std::string& folder, const std::string& target)> prepare;
  bool asks;
  bool needs_root = false;
};

const FolderCase kFolderCases[] = {
    {"a folder every user may write", "Shared", true,
     [](const std::string&, const std::string& target) { chmod(target.c_str(), 0777); }, true},
    {"a parent every user may write, without the sticky bit", "Shared", true,
     [](const std::string& folder, const std::string&) { chmod(folder.c_str(), 0777); }, true},
    {"a parent every user may write, with the sticky bit (as /tmp)", "Sticky", false,
     [](const std::string& folder, const std::string&) { chmod(folder.c_str(), 01777); }, false},
    {"a folder its group may write, the group another than the owner's own", "Grouped", true,
     [](const std::string&, const std::string& target) {
       ASSERT_EQ(chown(target.c_str(), static_cast<uid_t>(-1), SomeOtherGroup()), 0);
       chmod(target.c_str(), 0775);
     },
     true,
     /*needs_root=*/true},
    {"a folder another user owns", "Theirs", true,
     [](const std::string&, const std::string& target) { ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0); },
     true,
     /*needs_root=*/true},
    {"a folder of this user's, 0755", "Mine", true, [](const std::string&, const std::string&) {}, false},
};

// No on the question: the options page stays, with the folder typed, and nothing is written (no
// registry record, no file, the sources where they were).
TEST(FolderOthersMayChange, AsksFirstAndNoWritesNothing) {
  for (const FolderCase& c : kFolderCases) {
    if (c.needs_root && geteuid() != 0) continue;  // chown needs root; the case is skipped
    SCOPED_TRACE(c.what);
    InstallerHarness h;
    const std::string folder = h.root.drive_c() + "/" + c.folder;
    const std::string target = folder + "/Vantiro";
    fs::create_directories(c.target_exists ? target : folder);
    c.prepare(folder, target);
    const std::string typed = std::string("C:\\") + c.folder + "\\Vantiro";
    const std::string before = Listing(target);

    h.AgreeWhenShown();
    h.Type([] { return setup::Form1->Edit1; }, typed);
    h.Click([] { return setup::Form1->BitBtn3; });
    bool asked = false, options_after = false;
    if (c.asks) {
      h.backend.When([] { return OpenMessageBox() != nullptr; },
                     [&] {
                       ui::TMessageForm* box = OpenMessageBox();
                       EXPECT_EQ(box->Caption(), "Setup");
                       EXPECT_EQ(box->Message->Caption(), setup::kOthersMayChangeQuestion);
                       ASSERT_NE(box->CancelButton, nullptr);
                       EXPECT_EQ(box->OkButton->Caption(), "Yes");
                       EXPECT_EQ(box->CancelButton->Caption(), "No");
                       asked = true;
                       ui::HeadlessBackend::Click(box->CancelButton);
                     });
      h.backend.Then([&] {
        options_after = !setup::Form1->Panel3->Visible() && setup::Form1->Edit1->Text() == typed;
        ui::HeadlessBackend::Click(setup::Form1->BitBtn2);  // Quit
      });
    } else {
      h.Click([] { return setup::Form1->BitBtn5; });  // Skip: it goes on to install
      h.AnswerBoxesThenExit();
    }
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(asked, c.asks);
    if (c.asks) {
      EXPECT_TRUE(options_after) << "the options page, with the folder typed, after No";
      EXPECT_FALSE(ProductKeyWritten());
      EXPECT_EQ(Listing(target), before);
      for (const auto& [name, content] : InstallerHarness::ProductFiles())
        EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name;
    } else {
      EXPECT_TRUE(h.boxes.empty());
      EXPECT_TRUE(TempRoot::Exists(target + "/" + setup::kMainExecutable));
    }
  }
}

TEST(FolderOthersMayChange, YesInstallsThere) {
  InstallerHarness h;
  const std::string target = h.root.drive_c() + "/Shared/Vantiro";
  fs::create_directories(target);
  chmod(target.c_str(), 0777);
  h.AgreeWhenShown();
  h.Type([] { return setup::Form1->Edit1; }, "C:\\Shared\\Vantiro");
  h.Click([] { return setup::Form1->BitBtn3; });
  h.backend.When([] { return OpenMessageBox() != nullptr; },
                 [] { ui::HeadlessBackend::Click(OpenMessageBox()->OkButton); });  // Yes
  h.Click([] { return setup::Form1->BitBtn5; });
  h.AnswerBoxesThenExit();
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(h.boxes.empty());
  for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
    if (name == setup::kUninstaller) continue;  // the Windows folder's
    EXPECT_EQ(TempRoot::ReadFile(target + "/" + name), content) << name;
  }
}

// The installation folder replaced by a link (to a folder the person may not even see) is not followed:
// the copy fails as it fails when the folder cannot be made, nothing lands where the link points, and
// the product folder keeps every file.
TEST(LinksNotFollowed, AnInstallationFolderThatIsALinkIsRefused) {
  InstallerHarness h;
  const std::string dir = h.root.drive_c() + "/Program Files/Vantiro";
  const std::string elsewhere = h.root.drive_c() + "/Elsewhere";
  fs::create_directories(elsewhere);
  TempRoot::WriteFile(elsewhere + "/vantro.doc", "someone's document");
  fs::create_directories(h.root.drive_c() + "/Program Files");
  fs::create_symlink(elsewhere, dir);
  h.InstallSkippingSignUp("C:\\Program Files\\Vantiro");
  h.AnswerBoxesThenExit();
  EXPECT_EQ(h.Run(), 0);
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].text, kCopyFailedText);
  EXPECT_EQ(Listing(elsewhere), "vantro.doc ");
  EXPECT_EQ(TempRoot::ReadFile(elsewhere + "/vantro.doc"), "someone's document");
  EXPECT_TRUE(fs::is_symlink(dir));
  for (const auto& [name, content] : InstallerHarness::ProductFiles())
    EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name;
}

// A product file that is a symbolic link, or a hard link (a second name of a file elsewhere), is not
// copied: its bytes may be a file the person could not read. It is named as a file not installed, and
// it stays as it was, with what it points at; the others install.
TEST(LinksNotFollowed, AProductFileThatIsALinkIsNotInstalled) {
  struct Case {
    const char* what;
    bool symbolic;
  };
  for (const Case& c : {Case{"a symbolic link", true}, Case{"a hard link", false}}) {
    SCOPED_TRACE(c.what);
    InstallerHarness h;
    const std::string secret = h.root.drive_c() + "/secret.txt";
    TempRoot::WriteFile(secret, "only for the administrators");
    const std::string readme = h.source + "/readme.txt";
    fs::remove(readme);
    if (c.symbolic)
      fs::create_symlink(secret, readme);
    else
      fs::create_hard_link(secret, readme);
    h.InstallSkippingSignUp("C:\\Program Files\\Vantiro");
    h.AnswerBoxesThenExit();
    EXPECT_EQ(h.Run(), 0);
    ASSERT_EQ(h.boxes.size(), 1u);
    EXPECT_EQ(h.boxes[0].text.rfind("These files could not be installed: readme.txt.", 0), 0u)
        << h.boxes[0].text;
    const std::string dir = h.root.drive_c() + "/Program Files/Vantiro";
    EXPECT_FALSE(TempRoot::Exists(dir + "/readme.txt"));
    EXPECT_EQ(fs::is_symlink(readme), c.symbolic);
    EXPECT_EQ(TempRoot::ReadFile(readme), "only for the administrators");
    EXPECT_EQ(TempRoot::ReadFile(secret), "only for the administrators");
    EXPECT_TRUE(TempRoot::Exists(dir + "/" + setup::kMainExecutable));
  }
}

}  // namespace
