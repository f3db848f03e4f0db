// Runs the whole installer in-process on the headless backend, against a fresh system root and a
// product folder (C:\Temp\Setup, the start directory) holding the six shipped files. Tests script the
// person with the backend's Then/When steps and the helpers below, call Run(), then look at files,
// hives and what the windows showed.
#pragma once

#include <string>
#include <vector>

#include "setup/unit2.h"
#include "support/temp_root.h"
#include "ui/headless/headless_backend.h"
#include "ui/message_box.h"

namespace testing_support {

struct ShownBox {
  std::string caption;
  std::string text;
  ui::StockIcon icon;
  ui::Millis at;
};

// The message the installer shows when its main program cannot be copied.
inline constexpr char kCopyFailedText[] =
    "There was an error installing Vantiro.\r\rBe sure that you have closed any previous version of Vantiro "
    "that "
    "is running on your system and that you have adequate drive space.";

// What the message naming the files not installed adds when the uninstaller is one of them.
inline constexpr char kNoUninstallerText[] =
    "\r\rWithout the uninstaller, Vantiro gets no Uninstall entry and no Uninstall shortcut.";

// What the message naming the files not installed adds when the product folder keeps the record of the
// files already moved, for a later run there to finish the installation.
inline constexpr char kRecordKeptText[] =
    "\r\rThat folder also keeps setup.moved, the record of the files already moved: running setup from it "
    "again finishes the installation.";

// The five files that land in the installation directory (the uninstaller goes to the Windows directory).
inline const std::vector<std::string> kInstalledNames = {setup::kMainExecutable, "portslist.txt",
                                                         "iplist.txt", "vnhelp.doc", "readme.txt"};

class InstallerHarness {
 public:
  // The six shipped files and their contents, as the harness writes them.
  static const std::vector<std::pair<std::string, std::string>>& ProductFiles();

  InstallerHarness();
  ~InstallerHarness();

  TempRoot root;
  ui::VirtualClock clock;
  ui::HeadlessBackend backend{clock};
  std::string source;  // host path of C:\Temp\Setup

  // Host path of a Windows path on drive C ("C:\Program Files\Vantiro" -> .../drive_c/Program Files/Vantiro).
  std::string Host(const std::string& windows_path) const;

  // Names `name` in the root's hosts file (replacing earlier entries but localhost).
  void SetHostsEntry(const std::string& address, const std::string& name);

  // Script steps.
  void AgreeWhenShown();                                      // Agree on the licence agreement once it shows
  void AnswerBox();                                           // record the next message box and press its OK
  void Click(const std::function<ui::TControl*()>& control);  // a control of a form, looked up late
  void Type(const std::function<ui::TEdit*()>& edit, const std::string& text);
  // The default road up to the completion panel: Agree, Install, e-mail, OK, wait for completion.
  void InstallWithEmail(const std::string& email);
  // The road with the sign-up skipped: Agree, the desktop icon ticked when asked, `install_dir` typed
  // into "Install to:", Install, Skip.
  void InstallSkippingSignUp(const std::string& install_dir, bool desktop_icon = false);
  // Exit on the completion panel with both boxes as given.
  void ExitWith(bool run_program, bool view_notes);
  // Whatever ends the road: every message box on the way recorded and answered, then Exit on the
  // completion panel with nothing started.
  void AnswerBoxesThenExit();

  // Runs the installer to its end; returns its exit code.
  int Run();

  std::vector<ShownBox> boxes;  // every message box answered through AnswerBox, in order
};

// The message box open now, or null.
ui::TMessageForm* OpenMessageBox();

}  // namespace testing_support
