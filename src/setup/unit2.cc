#include "setup/unit2.h"

#include <algorithm>
#include <array>

#include "setup/shortcuts.h"
#include "ui/application.h"
#include "win/codepage.h"
#include "win/files.h"

namespace setup {

using ui::Application;

std::string SourceDir;
std::string WindowsDir;
std::string InstallDir;
std::string UninstallerDir;
std::string DesktopDir;
std::string StartMenuDir;
bool AddDesktopIcon = false;
bool AddStartMenuLinks = false;
bool InstallFailed = false;
bool SkipSignUp = false;

namespace {

const char kCopyFailedMessage[] =
    "There was an error installing Vantiro.\r\rBe sure that you have closed any previous version of "
    "Vantiro that is running on your system and that you have adequate drive space.";

// Files the product folder still holds because their copy failed, named to the person.
std::string NotInstalledMessage(const std::string& names) {
  // SourceDir ends in a backslash; a drive's root keeps it.
  std::string folder = SourceDir.size() > 3 ? SourceDir.substr(0, SourceDir.size() - 1) : SourceDir;
  return "These files could not be installed: " + names + ".\r\rThey are still in " + folder +
         ", the folder setup was started from.";
}

// The old document, not shipped any more: removed once the new main program is in place.
const char kOldDocument[] = "vantro.doc";
// Copied into the installation directory after the main executable, results not examined.
constexpr std::array<const char*, 4> kProductFiles = {"portslist.txt", "iplist.txt", "vnhelp.doc",
                                                      "readme.txt"};
// Removed from the source directory once all copies were attempted, in this order.
constexpr std::array<const char*, 6> kShippedFiles = {"portslist.txt", "iplist.txt",  "vnhelp.doc",
                                                      "readme.txt",    "uninst1.exe", "vantro.exe"};

std::string InstallTarget(const char* name) { return InstallDir + "\\" + name; }

// Makes the installation directory: the directory, then each missing level from the left, then the
// directory once more. Every failure is ignored; a directory that cannot be made shows up as the failed
// copy of the main program.
void createinstalldir() {
  if (!win::CreateDirectoryA(InstallDir, nullptr)) {
    // By characters: on a double-byte code page a trail byte may have the backslash's code.
    for (size_t k = 0, next; k + 1 < InstallDir.size(); k = next) {
      next = win::CharNext(InstallDir, k);
      if (next == k + 1 && InstallDir[k] == '\\' && k > 0)
        win::CreateDirectoryA(InstallDir.substr(0, k), nullptr);
    }
  }
  win::CreateDirectoryA(InstallDir, nullptr);
}

// The shipped files whose copy arrived whole (flushed to disk); only their sources are removed.
struct Transfer {
  std::array<bool, kShippedFiles.size()> arrived{};
  void Mark(const char* name) {
    for (size_t i = 0; i < kShippedFiles.size(); ++i)
      if (std::string(kShippedFiles[i]) == name) arrived[i] = true;
  }
};

// Copies one shipped file. A file already in place (the installation directory is the source
// directory, however spelled) counts as arrived and is neither copied onto itself nor removed.
bool copyshipped(const char* name, const std::string& target, Transfer& transfer) {
  std::string source = SourceDir + name;
  if (win::SameFile(source, target)) return true;
  if (!win::CopyFileA(source, target, false)) return false;
  transfer.Mark(name);
  return true;
}

void copyfailed(win::FolderLock& transfer_lock) {
  transfer_lock.Release();
  Application->MessageBox(kCopyFailedMessage, Application->Title, ui::MB_OK);
  InstallFailed = true;
}

}  // namespace

void installfiles() {
  InstallFailed = false;
  getshellfolders();
  createinstalldir();

  // Another installer moving this product's files now stops this one before it deletes anything: its
  // checks of the sources and the other's moves would interleave. It ends as it would a moment later,
  // when the sources are gone. The hold is let go before any message waits for the person.
  win::FolderLock transfer_lock;
  bool busy = !transfer_lock.TryAcquire(SourceDir) && win::GetLastError() == win::ERROR_SHARING_VIOLATION;

  // A missing or unreadable main program is known before anything is deleted: the previous
  // installation stays whole.
  if (busy || !win::FileReadable(SourceDir + kMainExecutable)) {
    copyfailed(transfer_lock);
    return;
  }

  // No installed file is deleted before its replacement arrived whole: a copy replaces its target in
  // one step, so when the new main program cannot be copied the previous installation stays working.
  Transfer transfer;
  if (!copyshipped(kMainExecutable, InstallTarget(kMainExecutable), transfer)) {
    copyfailed(transfer_lock);
    return;
  }
  if (!win::SameFile(SourceDir + kOldDocument, InstallTarget(kOldDocument)))
    win::DeleteFileA(InstallTarget(kOldDocument));

  // A file whose copy failed stays in the product folder and is named to the person; one missing from
  // the source (moved by an earlier, interrupted run) is no failure.
  std::string not_installed;
  auto copyother = [&](const char* name, const std::string& target) {
    bool present = win::GetFileAttributesA(SourceDir + name) != win::INVALID_FILE_ATTRIBUTES;
    if (!copyshipped(name, target, transfer) && present)
      not_installed += (not_installed.empty() ? "" : ", ") + std::string(name);
  };
  for (const char* name : kProductFiles) copyother(name, InstallTarget(name));
  copyother(kUninstaller, UninstallerDir + "\\" + kUninstaller);

  // Repaints and the sign-up connection's notifications run here.
  Application->ProcessMessages();

  for (size_t i = 0; i < kShippedFiles.size(); ++i)
    if (transfer.arrived[i]) win::DeleteFileA(SourceDir + kShippedFiles[i]);
  transfer_lock.Release();
  if (!not_installed.empty())
    Application->MessageBox(NotInstalledMessage(not_installed), Application->Title, ui::MB_OK);

  LinkTarget = InstallTarget(kMainExecutable);
  if (AddDesktopIcon) makedesktopshortcut();
  if (AddStartMenuLinks) makestartmenushortcuts();
}

void ResetInstallStateForTests() {
  SourceDir = WindowsDir = InstallDir = UninstallerDir = DesktopDir = StartMenuDir = "";
  AddDesktopIcon = AddStartMenuLinks = InstallFailed = SkipSignUp = false;
  ResetLinkStateForTests();
}

}  // namespace setup
