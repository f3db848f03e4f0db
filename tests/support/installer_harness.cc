/*
 * Sets up a whole installer run in-process and gives tests the steps a person takes in it. The
 * constructor prepares the fresh root in order: install state reset, the shipped files written to
 * the product folder, the current directory moved there, the hosts file written. Each script step
 * only queues work on the backend: Then acts in turn, while When waits for its condition. Nothing
 * happens until Run hands the backend and the clock to the installer. Steps that answer a message
 * box append to boxes, which the destructor leaves alone while it resets the install state again.
 */
#include "support/installer_harness.h"

#include <filesystem>

#include "setup/Unit1.h"
#include "setup/Unit4.h"
#include "setup/setup.h"
#include "setup/unit2.h"
#include "ui/application.h"
#include "win/paths.h"
#include "win/posix/paths.h"

namespace testing_support {

const std::vector<std::pair<std::string, std::string>>& InstallerHarness::ProductFiles() {
  // A function-local static, built on the first call and then shared by every harness.
  static const std::vector<std::pair<std::string, std::string>> files = {
      {setup::kMainExecutable, "#!/bin/sh\n# the product\n"},
      {"portslist.txt", "21 ftp\n22 ssh\n80 http\n"},
      {"iplist.txt", "127.0.0.1\n"},
      {"vnhelp.doc", "Vantiro help\n"},
      {"readme.txt", "Vantiro " SETUP_VERSION " release notes\n"},
      {setup::kUninstaller, "#!/bin/sh\n# the uninstaller\n"},
  };
  return files;
}

InstallerHarness::InstallerHarness() {
  setup::RegisterEmbeddedResources();
  // Reset here and again in the destructor, so no test starts with install state that an earlier
  // test in the same process left behind.
  setup::ResetInstallStateForTests();
#ifdef _WIN32
  // Drive C is the system's there, not a fresh one: start without what an earlier run installed.
  std::error_code ec;
  // The error_code overload of remove_all does not throw, so paths that are already gone are
  // skipped quietly.
  for (const char* left : {"C:/Program Files/Vantiro", "C:/windows/uninst1.exe", "C:/Temp/Setup"})
    std::filesystem::remove_all(left, ec);
#endif
  source = root.drive_c() + "/Temp/Setup";
  for (const auto& [name, content] : ProductFiles()) TempRoot::WriteFile(source + "/" + name, content);
  // The installer starts from its product folder, as a person runs it from there.
  win::SetCurrentDirectoryA("C:\\Temp\\Setup");
  // The sign-up host answers on a loopback address where nothing listens unless a test listens.
  SetHostsEntry("127.0.0.9", "signup.vantiro.example");
}

void InstallerHarness::SetHostsEntry(const std::string& address, const std::string& name) {
  // The whole file is rewritten, so any earlier entry is replaced and only localhost is kept.
  TempRoot::WriteFile(root.drive_c() + "/windows/system32/drivers/etc/hosts",
                      "# test hosts\r\n127.0.0.1 localhost\r\n" + address + " " + name + "\r\n");
}

InstallerHarness::~InstallerHarness() { setup::ResetInstallStateForTests(); }

std::string InstallerHarness::Host(const std::string& windows_path) const {
#ifdef _WIN32
  return windows_path;  // a Windows path is the host's own there
#else
  std::string host;
  win::MapToHost(windows_path, host);
  return host;
#endif
}

ui::TMessageForm* OpenMessageBox() {
  if (!ui::Application) return nullptr;
  // Null both before an application exists and when the top modal form is something other than a
  // message box.
  return dynamic_cast<ui::TMessageForm*>(ui::Application->TopModalForm());
}

void InstallerHarness::AgreeWhenShown() {
  backend.When([] { return setup::Form4 && setup::Form4->Visible() && setup::Form4->AcceptsInput(); },
               [] { ui::HeadlessBackend::Click(setup::Form4->Button1); });
}

void InstallerHarness::AnswerBox() {
  backend.When(
      [] { return OpenMessageBox() != nullptr; },
      [this] {
        ui::TMessageForm* box = OpenMessageBox();
        // The time comes from the virtual clock, so tests can compare when boxes showed up.
        boxes.push_back(ShownBox{box->Caption(), box->Message->Caption(), box->IconKind, clock.Now()});
        ui::HeadlessBackend::Click(box->OkButton);
      });
}

void InstallerHarness::Click(const std::function<ui::TControl*()>& control) {
  backend.Then([control] { ui::HeadlessBackend::Click(control()); });
}

void InstallerHarness::Type(const std::function<ui::TEdit*()>& edit, const std::string& text) {
  backend.Then([edit, text] { ui::HeadlessBackend::Type(edit(), text); });
}

void InstallerHarness::InstallWithEmail(const std::string& email) {
  AgreeWhenShown();
  Click([] { return setup::Form1->BitBtn3; });
  // With an empty address nothing is typed, and the field keeps whatever the installer put in it.
  if (!email.empty()) Type([] { return setup::Form1->Edit2; }, email);
  Click([] { return setup::Form1->BitBtn4; });
}

void InstallerHarness::ExitWith(bool run_program, bool view_notes) {
  backend.When([] { return setup::Form1->Panel2->Visible(); },
               [run_program, view_notes] {
                 // A click toggles a checkbox, so it is clicked only when its state differs from
                 // the one asked for.
                 if (setup::Form1->CheckBox3->Checked() != run_program)
                   ui::HeadlessBackend::Click(setup::Form1->CheckBox3);
                 if (setup::Form1->CheckBox4->Checked() != view_notes)
                   ui::HeadlessBackend::Click(setup::Form1->CheckBox4);
                 ui::HeadlessBackend::Click(setup::Form1->Button1);
               });
}

void InstallerHarness::InstallSkippingSignUp(const std::string& install_dir, bool desktop_icon) {
  AgreeWhenShown();
  if (desktop_icon) Click([] { return setup::Form1->CheckBox1; });
  Type([] { return setup::Form1->Edit1; }, install_dir);
  Click([] { return setup::Form1->BitBtn3; });
  Click([] { return setup::Form1->BitBtn5; });
}

void InstallerHarness::AnswerBoxesThenExit() {
  backend.When(
      [] { return OpenMessageBox() || setup::Form1->Panel2->Visible(); },
      [this] {
        if (ui::TMessageForm* box = OpenMessageBox()) {
          boxes.push_back(ShownBox{box->Caption(), box->Message->Caption(), box->IconKind, clock.Now()});
          ui::HeadlessBackend::Click(box->OkButton);
          // The same wait is queued again, so a later box, or else the completion panel, is
          // handled in turn.
          AnswerBoxesThenExit();  // the road may go on to the completion panel
          return;
        }
        // Both boxes are unticked, so Exit starts neither the program nor the notes.
        if (setup::Form1->CheckBox3->Checked()) ui::HeadlessBackend::Click(setup::Form1->CheckBox3);
        if (setup::Form1->CheckBox4->Checked()) ui::HeadlessBackend::Click(setup::Form1->CheckBox4);
        ui::HeadlessBackend::Click(setup::Form1->Button1);
      });
}

// Every step must be queued before this call, which returns only when the installer ends.
int InstallerHarness::Run() { return setup::Run(backend, clock); }

}  // namespace testing_support
