#include "setup/Unit1.h"

#include <ctime>

#include "setup/Unit3.h"
#include "setup/Unit4.h"
#include "setup/install_dir_check.h"
#include "setup/install_dir_trust.h"
#include "setup/unit2.h"
#include "ui/application.h"
#include "ui/registry.h"
#include "win/files.h"
#include "win/find_window.h"
#include "win/paths.h"
#include "win/process.h"
#include "win/registry.h"

namespace setup {

using ui::Application;

TForm1* Form1 = nullptr;

namespace {
const char kRunningCopyMessage[] =
    "Another version of Vantiro is currently running on your system.\r\r"
    "Please close the previous version and then rerun setup.";

const char kProductKey[] = "\\Software\\vnta";

// A value as the registry holds it: its type and its bytes.
struct RawValue {
  bool exists = false;
  win::DWORD type = win::REG_NONE;
  std::string data;
};

RawValue ReadRaw(win::HKEY key, const char* name) {
  RawValue value;
  win::DWORD size = 0;
  if (!key || win::RegQueryValueExA(key, name, &value.type, nullptr, &size) != win::ERROR_SUCCESS)
    return value;
  win::LONG status;
  do {  // another process may change the value between the two reads; then ask again
    value.data.resize(size);
    status =
        win::RegQueryValueExA(key, name, &value.type, reinterpret_cast<win::BYTE*>(value.data.data()), &size);
  } while (status == win::ERROR_MORE_DATA);
  if (status != win::ERROR_SUCCESS) return value;
  value.data.resize(size);
  value.exists = true;
  return value;
}

// "installdir" as this run found it, and what it wrote there: a run whose main program cannot be
// copied hands the value back to the installation that is still in place.
RawValue InstallDirBefore;
std::string InstallDirWritten;
bool InstallDirWasWritten = false;
}  // namespace

TForm1::TForm1(ui::TComponent* owner) : ui::TForm(owner) {
  BindField("Image1", Image1);
  BindField("Label1", Label1);
  BindField("Edit1", Edit1);
  BindField("BitBtn1", BitBtn1);
  BindField("CheckBox1", CheckBox1);
  BindField("CheckBox2", CheckBox2);
  BindField("BitBtn2", BitBtn2);
  BindField("BitBtn3", BitBtn3);
  BindField("Panel1", Panel1);
  BindField("Panel2", Panel2);
  BindField("Label2", Label2);
  BindField("CheckBox3", CheckBox3);
  BindField("CheckBox4", CheckBox4);
  BindField("Button1", Button1);
  BindField("Panel3", Panel3);
  BindField("Label3", Label3);
  BindField("BitBtn4", BitBtn4);
  BindField("BitBtn5", BitBtn5);
  BindField("Edit2", Edit2);
  BindField("Sockets1", Sockets1);
  BindField("Panel4", Panel4);
  BindField("Label4", Label4);
  BindField("Timer1", Timer1);
  BindField("Timer3", Timer3);
  RegisterHandler("FormCreate", &TForm1::FormCreate);
  RegisterHandler("Timer1Timer", &TForm1::Timer1Timer);
  RegisterHandler("Timer3Timer", &TForm1::Timer3Timer);
  RegisterHandler("BitBtn1Click", &TForm1::BitBtn1Click);
  RegisterHandler("BitBtn2Click", &TForm1::BitBtn2Click);
  RegisterHandler("BitBtn3Click", &TForm1::BitBtn3Click);
  RegisterHandler("BitBtn4Click", &TForm1::BitBtn4Click);
  RegisterHandler("BitBtn5Click", &TForm1::BitBtn5Click);
  RegisterHandler("Button1Click", &TForm1::Button1Click);
  RegisterHandler<void(ui::TObject*, win::SOCKET)>(
      "Sockets1SessionConnected", [this](ui::TObject* s, win::SOCKET k) { Sockets1SessionConnected(s, k); });
  RegisterHandler<void(ui::TObject*, win::SOCKET, int, const std::string&)>(
      "Sockets1ErrorOccurred", [this](ui::TObject* s, win::SOCKET k, int e, const std::string& m) {
        Sockets1ErrorOccurred(s, k, e, m);
      });
  LoadLayout("Unit1.layout");
}

// ---- start-up and the running-copy guard

void TForm1::FormCreate(ui::TObject*) {
  // First: the directory chooser moves the current directory as the user browses.
  SourceDir = win::GetCurrentDirectoryA() + "\\";
  findwindowa();
  SkipSignUp = false;
  AddDesktopIcon = false;
  AddStartMenuLinks = false;
  Timer1->SetEnabled(true);
}

void TForm1::findwindowa() {
  if (win::FindWindowA(nullptr, "Vantiro") == 0) return;
  Application->MessageBox(kRunningCopyMessage, "Setup", ui::MB_OK);
  Timer3->SetEnabled(true);
}

void TForm1::Timer1Timer(ui::TObject*) {
  Timer1->SetEnabled(false);  // the agreement comes up once per run
  Form4->ShowModal();
}

void TForm1::Timer3Timer(ui::TObject*) { Close(); }

void TForm1::BitBtn2Click(ui::TObject*) { Close(); }

// ---- the wizard

void TForm1::BitBtn3Click(ui::TObject*) {
  // Checked here, before anything is written or sent: an empty or relative text would install wherever
  // setup happens to run, and a path too long would leave half-made folders behind.
  std::string problem = InstallDirProblem(Edit1->Text(), Edit1->TextLostCharacters());
  if (!problem.empty()) {
    Application->MessageBox(problem, Application->Title, ui::MB_OK);
    Edit1->SetFocus();
    return;
  }
  // A product file of another size than the one this setup was made for (a broken download, a changed
  // file) stops here, before the sign-up and before anything is written.
  problem = ProductSizeProblem();
  if (!problem.empty()) {
    Application->MessageBox(problem, "Setup", ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // A folder others may change would let them replace the program an administrator runs: the person
  // decides, and No leaves the options as they are, with nothing written.
  if (!InstallDirUsableWithoutAsking(Edit1->Text()) &&
      Application->MessageBox(kOthersMayChangeQuestion, "Setup", ui::MB_YESNO | ui::MB_ICONWARNING) !=
          ui::IDYES) {
    Edit1->SetFocus();
    return;
  }
  Panel3->Show();
  Edit2->SetFocus();
}

void TForm1::BitBtn1Click(ui::TObject*) { Form3->ShowModal(); }

void TForm1::BitBtn4Click(ui::TObject*) {
  Panel4->Show();
  Repaint();
  if (Edit2->Text().empty()) Edit2->SetText("Not Specified");
  Sockets1->IPAddr = kSignUpHost;
  if (!SkipSignUp) Sockets1->SConnect();
  Panel4->Hide();
  Panel3->Hide();
  Panel1->Show();
  InstallDir = Edit1->Text();
  rewritereg();
  if (CheckBox1->Checked()) AddDesktopIcon = true;
  if (CheckBox2->Checked()) AddStartMenuLinks = true;
  findwindowsdir();
  UninstallerDir = WindowsDir;
  {
    // The record of the moves goes with a finished move, even when a step after it (a shortcut, the
    // Uninstall entry) raises an error.
    struct Finish {
      ~Finish() { finishinstall(); }
    } finish;
    installfiles();
    if (InstallFailed) {
      putbackreg();
      Close();
      return;
    }
    if (UninstallerPlaced) uninstallsetup();
    registerstuff();
  }
  // A program built without its product's catalogue installed what it found: the last page says so.
  if (!ProductChecked()) Label2->SetCaption("Completed: unchecked build");
  Panel2->Show();
  // The last page's one button has the keyboard: Enter or Space there ends the installer as Exit does.
  Button1->SetFocus();
}

void TForm1::BitBtn5Click(ui::TObject*) {
  SkipSignUp = true;
  BitBtn4->Click();
}

void TForm1::Button1Click(ui::TObject*) {
  // The program paths are quoted: an unquoted "C:\Program Files\..." would let C:\Program.exe start.
  // Both run as the person signed in, not with the installer's administrator rights, and in the
  // installation folder rather than wherever setup was started from (a Downloads folder).
  if (CheckBox3->Checked())
    win::StartForSignedInUser("\"" + InstallDir + "\\" + kMainExecutable + "\"", win::SW_SHOWNORMAL,
                              InstallDir);
  if (CheckBox4->Checked())
    win::StartForSignedInUser("\"" + WindowsDir + "\\notepad.exe\" \"" + InstallDir + "\\readme.txt\"",
                              win::SW_SHOWNORMAL, InstallDir);
  Close();
}

// Only dispatches the messages waiting after the installation (repaints, the sign-up connection's
// notifications) before the finish page shows; it registers nothing. The name is the one the
// installer's design gives this step, and the design's names are kept (README, naming scheme).
void TForm1::registerstuff() { Application->ProcessMessages(); }

void TForm1::findwindowsdir() { WindowsDir = win::WindowsDirectory(); }

// ---- the sign-up notice: fire-and-forget, every failure silent

std::string SignUpStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (const std::tm* converted = std::localtime(&now)) local = *converted;  // null only past the calendar
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

void TForm1::Sockets1SessionConnected(ui::TObject*, win::SOCKET) {
  Sockets1->SetText("Vantiro " SETUP_VERSION " - " + SignUpStamp() + " - " + Edit2->Text());
}

void TForm1::Sockets1ErrorOccurred(ui::TObject*, win::SOCKET, int, const std::string&) {
  // The notice never reaches the user: no message, no retry, no effect on the installation.
}

// ---- registry records

void TForm1::rewritereg() {
  InstallDirWasWritten = false;
  ui::TRegistry registry;
  registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
  registry.CreateKey(kProductKey);
  registry.OpenKey(kProductKey, true);
  InstallDirBefore = ReadRaw(registry.CurrentKey(), "installdir");
  InstallDirWritten = Edit1->Text();
  registry.WriteString("installdir", InstallDirWritten);
  InstallDirWasWritten = true;
  registry.CloseKey();
}

void TForm1::putbackreg() {
  if (!InstallDirWasWritten) return;
  // Only while the value is still this run's: another run that wrote it since keeps it. A refusal here
  // leaves the value as this run wrote it; the person has been told the installation failed.
  ui::TRegistry registry;
  registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
  if (!registry.OpenKey(kProductKey, false)) return;
  RawValue now = ReadRaw(registry.CurrentKey(), "installdir");
  if (!now.exists || now.type != win::REG_SZ || now.data != InstallDirWritten + '\0') return;
  if (InstallDirBefore.exists)
    win::RegSetValueExA(registry.CurrentKey(), "installdir", InstallDirBefore.type,
                        reinterpret_cast<const win::BYTE*>(InstallDirBefore.data.data()),
                        static_cast<win::DWORD>(InstallDirBefore.data.size()));
  else
    win::RegDeleteValueA(registry.CurrentKey(), "installdir");
  InstallDirWasWritten = false;
}

void TForm1::uninstallsetup() {
  ui::TRegistry registry;
  registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
  registry.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantiro", true);
  registry.WriteString("Displayname", "Vantiro");
  registry.WriteString("UninstallString", WindowsDir + "\\" + kUninstaller);
  registry.CloseKey();
}

}  // namespace setup
