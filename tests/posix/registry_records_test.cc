// The installation's registry records as the emulation stores them: the hive file's text, a machine
// hive an ordinary POSIX user may not write, a hive broken behind the installer's back, and one that a
// full disk keeps from growing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "setup/Unit1.h"
#include "setup/unit2.h"
#include "support/child_process.h"
#include "support/installer_harness.h"
#include "support/unprivileged.h"
#include "ui/application.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InstallerHarness;
using testing_support::TempRoot;

// The hive on disk is REGEDIT4 text, a name in the case it was first written with: the installer's on
// a first install, the old one's on a reinstall.
TEST(RegistryRecords, HiveHoldsTheRecordsAsRegeditTextInTheCaseFirstWritten) {
  const std::string uninstall_key =
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantiro]\r\n";
  struct Case {
    const char* before;  // the machine hive before the run; empty: none
    const char* name;    // the display name's name as the hive spells it afterwards
  } cases[] = {{"", "Displayname"}, {"\"DISPLAYNAME\"=\"Old name\"\r\n\r\n", "DISPLAYNAME"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerHarness h;
    if (*c.before)
      TempRoot::WriteFile(h.root.host() + "/system.reg", "REGEDIT4\r\n\r\n" + uninstall_key + c.before);
    h.InstallWithEmail("");
    h.ExitWith(false, false);
    ASSERT_EQ(h.Run(), 0);
    std::string hive = TempRoot::ReadFile(h.root.host() + "/system.reg");
    EXPECT_EQ(hive.rfind("REGEDIT4\r\n", 0), 0u);
    EXPECT_NE(hive.find("[HKEY_LOCAL_MACHINE\\Software\\vnta]\r\n"
                        "\"installdir\"=\"C:\\\\Program Files\\\\Vantiro\"\r\n"),
              std::string::npos)
        << hive;
    EXPECT_NE(hive.find("\"" + std::string(c.name) + "\"=\"Vantiro\""), std::string::npos) << hive;
  }
}

// What the person saw, reported from a child process: the error box, the panel, the files.
std::string RunAsUserWithoutMachineAccess() {
  InstallerHarness h;
  // The root is the user's, as a profile is; the machine hive stays root's own and read-only to others.
  std::string hive = h.root.host() + "/system.reg";
  TempRoot::WriteFile(hive, "REGEDIT4\r\n\r\n");
  testing_support::GiveToUnprivilegedUser(h.root.host());
  if (testing_support::RunningAsRoot()) {
    if (chown(hive.c_str(), 0, 0) != 0) return "chown failed";
  } else {
    fs::permissions(hive, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  return testing_support::RunUnprivileged([&] {
    std::string report;
    h.InstallWithEmail("");
    h.backend.When([] { return testing_support::OpenMessageBox() != nullptr; },
                   [&] {
                     auto* box = testing_support::OpenMessageBox();
                     report += box->Caption() + "|" + box->Message->Caption() + "|";
                     report += box->IconKind == ui::StockIcon::Error ? "error-icon|" : "no-icon|";
                     ui::HeadlessBackend::Click(box->OkButton);
                   });
    h.backend.Then([&] {
      report +=
          setup::Form1->Panel1->Visible() && !setup::Form1->Panel2->Visible() ? "installing|" : "other|";
      report += TempRoot::Exists(h.root.drive_c() + "/Program Files/Vantiro/vantro.exe") ? "copied|"
                                                                                         : "nothing-copied|";
      ui::HeadlessBackend::CloseBox(setup::Form1);  // the only way on
    });
    int code = h.Run();
    report += "exit " + std::to_string(code) + "|";
    report += TempRoot::Exists(h.source + "/vantro.exe") ? "source-kept" : "source-gone";
    return report;
  });
}

TEST(RegistryRecords, UserWithoutMachineAccessGetsTheErrorBeforeAnyFileIsTouched) {
  EXPECT_EQ(
      RunAsUserWithoutMachineAccess(),
      "Setup|Failed to create key \\Software\\vnta.|error-icon|installing|nothing-copied|exit 0|source-kept");
}

TEST(RegistryRecords, RefusedUninstallWriteAfterGoodTransferSkipsCompletion) {
  InstallerHarness h;
  const std::string hive = h.root.host() + "/system.reg";
  const std::string broken = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\r\n\"x\"=nonsense\r\n";
  h.AgreeWhenShown();
  h.Click([] { return setup::Form1->BitBtn3; });
  h.backend.Then([&] {
    ui::HeadlessBackend::Click(setup::Form1->BitBtn4);
    // Dispatched inside the transfer, between the two records: the machine hive becomes unreadable.
    ui::Application->Post([&] { TempRoot::WriteFile(hive, broken); });
  });
  h.AnswerBox();
  bool completion = true;
  h.backend.Then([&] {
    completion = setup::Form1->Panel2->Visible();
    ui::HeadlessBackend::CloseBox(setup::Form1);
  });
  ASSERT_EQ(h.Run(), 0);
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].text, "Failed to set data for 'Displayname'");  // no full stop after a quote
  EXPECT_FALSE(completion);
  EXPECT_TRUE(TempRoot::Exists(h.root.drive_c() + "/Program Files/Vantiro/vantro.exe"));
  EXPECT_EQ(TempRoot::ReadFile(hive), broken);  // a malformed hive is never overwritten
}

// The product key is there, but the disk is too full for the machine hive to take "installdir": the
// write is refused with the registry layer's text, naming the value (no full stop after the quote),
// before any file is touched; the installation goes no further.
TEST(RegistryRecords, RefusedInstallDirWriteIsShownBeforeAnyFileIsTouched) {
  InstallerHarness h;
  const std::string hive = h.root.host() + "/system.reg";
  TempRoot::WriteFile(hive, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\vnta]\r\n\"other\"=\"" +
                                std::string(4000, 'x') + "\"\r\n\r\n");
  const auto limit = static_cast<rlim_t>(fs::file_size(hive) + 8);  // no room for another value
  const std::string before = TempRoot::ReadFile(hive);
  std::string report = testing_support::RunInChild(
      [&] {
        std::string seen;
        h.InstallWithEmail("");
        h.backend.When([] { return testing_support::OpenMessageBox() != nullptr; },
                       [&] {
                         auto* box = testing_support::OpenMessageBox();
                         seen += box->Message->Caption() + "|";
                         seen += box->IconKind == ui::StockIcon::Error ? "error-icon|" : "no-icon|";
                         ui::HeadlessBackend::Click(box->OkButton);
                       });
        h.backend.Then([&] {
          seen +=
              setup::Form1->Panel1->Visible() && !setup::Form1->Panel2->Visible() ? "installing" : "other";
          ui::HeadlessBackend::CloseBox(setup::Form1);
        });
        h.Run();
        return seen;
      },
      [limit] {
        rlimit rl{limit, limit};
        return setrlimit(RLIMIT_FSIZE, &rl) == 0;
      });
  EXPECT_EQ(report, "Failed to set data for 'installdir'|error-icon|installing");
  EXPECT_EQ(TempRoot::ReadFile(hive), before);
  for (const auto& [name, content] : InstallerHarness::ProductFiles())
    EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name;
  EXPECT_FALSE(TempRoot::Exists(h.root.drive_c() + "/Program Files/Vantiro"));
}

}  // namespace
