// A run of the installer up to its licence agreement dialog, with the steps the dialog's tests share.
// Shared by the dialog's tests and those that only the emulation can make
// (posix/licence_dialog_test.cc).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "setup/Unit1.h"
#include "setup/Unit3.h"
#include "setup/Unit4.h"
#include "support/installer_harness.h"
#include "win/registry.h"

namespace testing_support {

// Every folder and file under `root` with its content, to show that nothing was written there.
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string relative = std::filesystem::relative(entry.path(), root).string();
    if (entry.is_symlink())
      entries[relative] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_directory())
      entries[relative + "/"] = "";
    else
      entries[relative] = TempRoot::ReadFile(entry.path().string());
  }
  return entries;
}

// A way out of the dialog, acted when it is up.
struct WayOut {
  const char* how;
  std::function<void()> act;
};
// The ways Cancel is pressed: a click, and Tab onto it then Enter or Space.
inline std::vector<WayOut> CancelWays() {
  using ui::HeadlessBackend;
  using ui::Key;
  return {
      {"click Cancel", [] { HeadlessBackend::Click(setup::Form4->Button2); }},
      {"Tab then Enter",
       [] {
         HeadlessBackend::Press(setup::Form4, Key::Tab);
         HeadlessBackend::Press(setup::Form4, Key::Enter);
       }},
      {"Tab then Space",
       [] {
         HeadlessBackend::Press(setup::Form4, Key::Tab);
         HeadlessBackend::Press(setup::Form4, Key::Space);
       }},
  };
}

inline bool DialogOpen() { return setup::Form4 && setup::Form4->Visible() && setup::Form4->AcceptsInput(); }

// One run of the installer, with the steps these tests share.
struct DialogRun {
  InstallerHarness h;
  bool dialog_seen = false;
  std::map<std::string, std::string> at_dialog;  // the root's folder as it was when the dialog came up

  // Runs the installer; a script that can no longer go on fails the test instead of escaping it.
  int Run() {
    try {
      return h.Run();
    } catch (const ui::HeadlessStalled& stalled) {
      setup::Form1 = nullptr;
      setup::Form3 = nullptr;
      setup::Form4 = nullptr;
      ADD_FAILURE() << "the installer stalled: " << stalled.why;
      return -1;
    }
  }
  // When the dialog comes up: remember the root, then act.
  void WhenDialogShown(std::function<void()> act) {
    h.backend.When(DialogOpen, [this, act] {
      dialog_seen = true;
      at_dialog = Snapshot(h.root.host());
      act();
    });
  }
  void Press(ui::Key key) {
    h.backend.Then([key] { ui::HeadlessBackend::Press(setup::Form4, key); });
  }
  // Nothing of the product is installed or recorded, and its files are still in the start folder.
  void ExpectNothingWritten() const {
    EXPECT_TRUE(dialog_seen) << "the dialog never came up";
    for (const auto& [name, content] : InstallerHarness::ProductFiles())
      EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name;
    EXPECT_FALSE(TempRoot::Exists(h.root.drive_c() + "/Program Files/Vantiro"));
    EXPECT_FALSE(TempRoot::Exists(h.root.drive_c() + "/windows/uninst1.exe"));
    for (const char* key :
         {"Software\\vnta", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantiro"}) {
      win::HKEY opened = nullptr;
      EXPECT_NE(win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, key, win::KEY_READ, &opened), win::ERROR_SUCCESS)
          << key;
      if (opened) win::RegCloseKey(opened);
    }
  }
};

}  // namespace testing_support
