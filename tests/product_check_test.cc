// The installer of a checked build installs only the bytes its catalogue names: the road through the
// whole installer, headless, with the catalogue of the harness's product handed in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "setup/Unit1.h"
#include "setup/catalogue.h"
#include "setup/unit2.h"
#include "support/installer_harness.h"
#include "support/registry_reader.h"
#include "support/test_catalogue.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InstallerHarness;
using testing_support::TempRoot;

const char kStill[] = ".\r\rThey are still in C:\\Temp\\Setup, the folder setup was started from.";

// The harness's product as the build would write it into the program.
std::string ProductCatalogue() {
  std::string text;
  for (const auto& [name, content] : InstallerHarness::ProductFiles())
    text += testing_support::CatalogueLine(name, content);
  return text;
}

std::string Content(const std::string& name) {
  for (const auto& [n, c] : InstallerHarness::ProductFiles())
    if (n == name) return c;
  return "";
}

// Changes one byte of a file in place: the same size, other bytes.
void ChangeOneByte(const std::string& host_path) {
  std::string bytes = TempRoot::ReadFile(host_path);
  bytes[bytes.size() / 2] ^= 1;
  TempRoot::WriteFile(host_path, bytes);
}

struct ProductCheck : ::testing::Test {
  // Each test's installer carries the catalogue it sets; the next test starts unchecked again.
  ProductCheck() { testing_support::UseCatalogue(ProductCatalogue()); }
  ~ProductCheck() override { testing_support::UseCatalogue(std::nullopt); }

  std::string InstallDir(const InstallerHarness& run) const {
    return run.root.drive_c() + "/Program Files/Vantiro";
  }
  // Nothing but hidden temporaries would show a copy refused after it was written: none may stay.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ProductCheck, TheProductItNamesInstallsAsAlways) {
  InstallerHarness run;
  std::string heading;
  run.InstallWithEmail("");
  run.backend.When([] { return setup::Form1->Panel2->Visible(); },
                   [&] { heading = setup::Form1->Label2->Caption(); });
  run.ExitWith(false, false);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_FALSE(setup::InstallFailed);
  EXPECT_EQ(heading, "Install Completed Successfully!");
  for (const auto& name : testing_support::kInstalledNames)
    EXPECT_EQ(TempRoot::ReadFile(InstallDir(run) + "/" + name), Content(name)) << name;
  for (const auto& [name, content] : InstallerHarness::ProductFiles())
    EXPECT_FALSE(TempRoot::Exists(run.source + "/" + name)) << name;
}

TEST_F(ProductCheck, AnUncheckedBuildSaysSoOnItsLastPage) {
  testing_support::UseCatalogue(std::nullopt);
  InstallerHarness run;
  std::string heading;
  run.InstallWithEmail("");
  run.backend.When([] { return setup::Form1->Panel2->Visible(); },
                   [&] { heading = setup::Form1->Label2->Caption(); });
  run.ExitWith(false, false);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(heading, "Completed: unchecked build");
  EXPECT_EQ(TempRoot::ReadFile(InstallDir(run) + "/vantro.exe"), Content("vantro.exe"));
}

// A file of another size than the catalogue's (or one it does not name) is found at Install by its size
// alone: the person is told, and nothing is written, sent or moved.
TEST_F(ProductCheck, AWrongSizeIsRefusedAtInstallWithNothingWritten) {
  struct Case {
    const char* what;
    std::function<void(InstallerHarness&)> change;
    std::vector<std::string> named;
    std::string catalogue = ProductCatalogue();
  } cases[] = {
      {"vantro.exe truncated",
       [](InstallerHarness& run) {
         fs::resize_file(run.source + "/vantro.exe", Content("vantro.exe").size() - 1);
       },
       {"vantro.exe"}},
      {"a byte added to readme.txt and vantro.exe emptied",
       [](InstallerHarness& run) {
         TempRoot::WriteFile(run.source + "/readme.txt", Content("readme.txt") + "!");
         TempRoot::WriteFile(run.source + "/vantro.exe", "");
       },
       {"vantro.exe", "readme.txt"}},
      {"a file the product does not ship",
       [](InstallerHarness&) {},
       {"uninst1.exe"},
       [] {
         std::string text;
         for (const auto& [name, content] : InstallerHarness::ProductFiles())
           if (name != setup::kUninstaller) text += testing_support::CatalogueLine(name, content);
         return text;
       }()},
      {"a damaged catalogue", [](InstallerHarness&) {}, {}, "vantro.exe 1 nonsense\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::UseCatalogue(c.catalogue);
    InstallerHarness run;
    c.change(run);
    std::map<std::string, std::string> before;
    for (const auto& [name, content] : InstallerHarness::ProductFiles())
      before[name] = TempRoot::ReadFile(run.source + "/" + name);
    bool sign_up_shown = false;
    run.AgreeWhenShown();
    run.Click([] { return setup::Form1->BitBtn3; });
    run.backend.When([] { return testing_support::OpenMessageBox() != nullptr; },
                     [&] { sign_up_shown = setup::Form1->Panel3->Visible(); });
    run.AnswerBox();
    run.Click([] { return setup::Form1->BitBtn2; });  // Quit, back on the options page
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Setup");
    EXPECT_EQ(run.boxes[0].icon, ui::StockIcon::Error);
    if (!c.named.empty()) {
      EXPECT_EQ(run.boxes[0].text, setup::NotTheOneMessage(c.named));
    }
    EXPECT_FALSE(sign_up_shown);
    for (const auto& [name, content] : before)
      EXPECT_EQ(TempRoot::ReadFile(run.source + "/" + name), content);
    EXPECT_FALSE(TempRoot::Exists(InstallDir(run)));
    EXPECT_FALSE(testing_support::ReadRegValue(win::HKEY_LOCAL_MACHINE, "Software\\vnta", "installdir"));
  }
}

// One byte of the main program changed, over an earlier installation: the copy reads it, the check
// refuses it before it takes vantro.exe's name, and the installation stops with the earlier one whole,
// its registry value back, the product folder as it was and no record of moves.
TEST_F(ProductCheck, AChangedMainProgramStopsWithTheEarlierInstallationWhole) {
  InstallerHarness run;
  ChangeOneByte(run.source + "/vantro.exe");
  const std::string changed = TempRoot::ReadFile(run.source + "/vantro.exe");
  TempRoot::WriteFile(InstallDir(run) + "/vantro.exe", "earlier program");
  TempRoot::WriteFile(InstallDir(run) + "/readme.txt", "earlier notes");
  {
    win::HKEY key = nullptr;
    ASSERT_EQ(
        win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, "Software\\vnta", win::KEY_ALL_ACCESS, &key, nullptr),
        win::ERROR_SUCCESS);
    const std::string data = std::string("C:\\Program Files\\Vantiro") + '\0';
    win::RegSetValueExA(key, "installdir", win::REG_SZ, reinterpret_cast<const win::BYTE*>(data.data()),
                        static_cast<win::DWORD>(data.size()));
    win::RegCloseKey(key);
  }
  bool completion_seen = false;
  run.InstallSkippingSignUp("C:\\Program Files\\Vantiro");
  run.AnswerBox();
  run.backend.When([] { return setup::Form1 && setup::Form1->Panel2->Visible(); },
                   [&] { completion_seen = true; });
  EXPECT_EQ(run.Run(), 0);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].caption, "Setup");
  EXPECT_EQ(run.boxes[0].text,
            "The file vantro.exe in this folder is not the one this setup was made for: it may be damaged or "
            "changed. Download the product again.");
  EXPECT_TRUE(setup::InstallFailed);
  EXPECT_FALSE(completion_seen);
  EXPECT_EQ(Names(InstallDir(run)), (std::vector<std::string>{"readme.txt", "vantro.exe"}))
      << "no temporary copy left";
  EXPECT_EQ(TempRoot::ReadFile(InstallDir(run) + "/vantro.exe"), "earlier program");
  EXPECT_EQ(TempRoot::ReadFile(InstallDir(run) + "/readme.txt"), "earlier notes");
  EXPECT_EQ(TempRoot::ReadFile(run.source + "/vantro.exe"), changed);
  for (const auto& [name, content] : InstallerHarness::ProductFiles())
    if (name != setup::kMainExecutable) {
      EXPECT_EQ(TempRoot::ReadFile(run.source + "/" + name), content) << name;
    }
  EXPECT_FALSE(TempRoot::Exists(run.source + "/setup.moved"));
  EXPECT_FALSE(TempRoot::Exists(run.root.drive_c() + "/windows/uninst1.exe"));
  auto installdir = testing_support::ReadRegValue(win::HKEY_LOCAL_MACHINE, "Software\\vnta", "installdir");
  ASSERT_TRUE(installdir);
  EXPECT_EQ(installdir->text(), "C:\\Program Files\\Vantiro");
}

// Another file changed: the rest is installed, that one is named with the others not installed and
// stays in the product folder, and the earlier installation's copy of it is neither replaced nor
// deleted on its word.
TEST_F(ProductCheck, AnotherChangedFileIsNamedAndKeptWhileTheRestInstalls) {
  InstallerHarness run;
  ChangeOneByte(run.source + "/readme.txt");
  ChangeOneByte(run.source + "/uninst1.exe");
  const std::string readme = TempRoot::ReadFile(run.source + "/readme.txt");
  TempRoot::WriteFile(InstallDir(run) + "/readme.txt", "earlier notes");
  run.InstallWithEmail("");
  run.AnswerBox();
  run.ExitWith(false, false);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_FALSE(setup::InstallFailed);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text,
            std::string("These files could not be installed: readme.txt, uninst1.exe") + kStill +
                testing_support::kRecordKeptText +
                "\r\rThe files readme.txt and uninst1.exe in this folder are not the ones this "
                "setup was made for: they may be damaged or changed. Download the product "
                "again." +
                testing_support::kNoUninstallerText);
  EXPECT_EQ(run.boxes[0].icon, ui::StockIcon::Error);
  EXPECT_EQ(TempRoot::ReadFile(InstallDir(run) + "/readme.txt"), "earlier notes");
  EXPECT_EQ(TempRoot::ReadFile(run.source + "/readme.txt"), readme);
  EXPECT_TRUE(TempRoot::Exists(run.source + "/uninst1.exe"));
  EXPECT_FALSE(TempRoot::Exists(run.root.drive_c() + "/windows/uninst1.exe"));
  for (const char* name : {"vantro.exe", "portslist.txt", "iplist.txt", "vnhelp.doc"}) {
    EXPECT_EQ(TempRoot::ReadFile(InstallDir(run) + "/" + name), Content(name)) << name;
    EXPECT_FALSE(TempRoot::Exists(run.source + "/" + name)) << name;
  }
  EXPECT_EQ(Names(InstallDir(run)), (std::vector<std::string>{"iplist.txt", "portslist.txt", "readme.txt",
                                                              "vantro.exe", "vnhelp.doc"}));
}

// A file the catalogue names but the product folder lacks is what it was before checks: not shipped.
TEST_F(ProductCheck, AMissingFileIsNotShippedAsBefore) {
  InstallerHarness run;
  fs::remove(run.source + "/vnhelp.doc");
  run.InstallWithEmail("");
  run.ExitWith(false, false);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_FALSE(TempRoot::Exists(InstallDir(run) + "/vnhelp.doc"));
  EXPECT_EQ(TempRoot::ReadFile(InstallDir(run) + "/vantro.exe"), Content("vantro.exe"));
}

}  // namespace
