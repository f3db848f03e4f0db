#include "setup/unit2.h"

#include <algorithm>
#include <array>
#include <vector>

#include "setup/catalogue.h"
#include "setup/move_record.h"
#include "setup/shortcuts.h"
#include "ui/application.h"
#include "win/codepage.h"
#include "win/files.h"
#include "win/registry.h"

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
bool UninstallerPlaced = false;
void (*InstallStepForTests)(const char* step) = nullptr;

namespace {

const char kCopyFailedMessage[] =
    "There was an error installing Vantiro.\r\rBe sure that you have closed any previous version of "
    "Vantiro that is running on your system and that you have adequate drive space.";

// SourceDir without its trailing backslash; a drive's root keeps it.
std::string SourceFolder() {
  return SourceDir.size() > 3 ? SourceDir.substr(0, SourceDir.size() - 1) : SourceDir;
}

// Files the product folder still holds because their copy failed, named to the person.
std::string NotInstalledMessage(const std::string& names) {
  return "These files could not be installed: " + names + ".\r\rThey are still in " + SourceFolder() +
         ", the folder setup was started from.";
}

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantiro";

bool IsFile(const std::string& path) {
  const win::DWORD attributes = win::GetFileAttributesA(path);
  return attributes != win::INVALID_FILE_ATTRIBUTES && !(attributes & win::FILE_ATTRIBUTE_DIRECTORY);
}

// What the person is told of the Uninstall entry and shortcut when this run could not place the
// uninstaller: each sentence true of what the system holds now. `failed`: its copy failed (else it was
// neither in the product folder nor recorded as moved). "" when nothing needs saying.
std::string UninstallerMessage(bool failed, const std::string& uninstaller) {
  if (IsFile(uninstaller)) {
    // An earlier installation's uninstaller is there: the entry and shortcut name it, and work.
    if (!failed) return "";
    return "The uninstaller already in " + UninstallerDir + " stays, and Vantiro's Uninstall entry" +
           (AddStartMenuLinks ? " and Uninstall shortcut name it." : " names it.");
  }
  win::HKEY key = nullptr;
  const bool earlier_entry =
      win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, kUninstallKey, win::KEY_READ, &key) == win::ERROR_SUCCESS;
  if (key) win::RegCloseKey(key);
  const bool earlier_link = IsFile(StartMenuDir + "\\programs\\Vantiro\\Uninstall.lnk");
  std::string text = failed ? "Without the uninstaller, "
                            : "The uninstaller " + std::string(kUninstaller) + " is neither in " +
                                  SourceFolder() + " nor in " + UninstallerDir + ", so ";
  if (!earlier_entry && !earlier_link)
    return text + "Vantiro gets no Uninstall entry and no Uninstall shortcut.";
  const char* earlier = earlier_entry && earlier_link ? "the Uninstall entry and the Uninstall shortcut"
                        : earlier_entry               ? "the Uninstall entry"
                                                      : "the Uninstall shortcut";
  return text + "Vantiro gets no new Uninstall records: " + earlier + " of an earlier installation " +
         (earlier_entry && earlier_link ? "stay as they were" : "stays as it was") + ", naming " +
         uninstaller + ", which is not there.";
}

// The old document, not shipped any more: removed once the new main program is in place.
const char kOldDocument[] = "vantro.doc";
// Copied into the installation directory after the main executable, results not examined.
constexpr std::array<const char*, 4> kProductFiles = {"portslist.txt", "iplist.txt", "vnhelp.doc",
                                                      "readme.txt"};
// Removed from the source directory once all copies were attempted, in this order.
constexpr std::array<const char*, 6> kShippedFiles = {"portslist.txt", "iplist.txt",  "vnhelp.doc",
                                                      "readme.txt",    "uninst1.exe", "vantro.exe"};
// Installed files that a new product without them does not keep: removed once the new main program is
// in place, unless the product folder ships them or they were recorded as moved there.
constexpr std::array<const char*, 3> kDroppedWhenNotShipped = {"readme.txt", "iplist.txt", "portslist.txt"};

// A completed run whose product folder keeps files that could not be copied keeps the record too.
const char kRecordKeptNote[] =
    "\r\rThat folder also keeps setup.moved, the record of the files already moved: running setup from it "
    "again finishes the installation.";

std::string InstallTarget(const char* name) { return InstallDir + "\\" + name; }

// Where this run puts each shipped file: the only targets a record of moves is trusted for.
std::vector<ShippedTarget> OwnTargets() {
  std::vector<ShippedTarget> targets;
  for (const char* name : kShippedFiles)
    targets.push_back(
        {name, std::string(name) == kUninstaller ? UninstallerDir + "\\" + name : InstallTarget(name)});
  return targets;
}

// Makes the installation directory: the directory, then each missing level from the left, then the
// directory once more. Every failure is ignored; a directory that cannot be made shows up as the failed
// copy of the main program. Each level made here is writable by administrators only: administrators
// run what is installed there.
void createinstalldir() {
  if (!win::CreateProtectedDirectoryA(InstallDir)) {
    // By characters: on a double-byte code page a trail byte may have the backslash's code. Windows
    // takes "/" for "\\", and so does the walk.
    for (size_t k = 0, next; k + 1 < InstallDir.size(); k = next) {
      next = win::CharNext(InstallDir, k);
      if (next == k + 1 && (InstallDir[k] == '\\' || InstallDir[k] == '/') && k > 0)
        win::CreateProtectedDirectoryA(InstallDir.substr(0, k));
    }
  }
  win::CreateProtectedDirectoryA(InstallDir);
}

// Where each shipped file stands after its step of the move.
enum class Placed {
  kArrived,  // copied whole by this run; its source goes once the move is recorded
  kInPlace,  // already at its target: the same file as its source, or moved whole by an earlier run
  kFailed,   // its copy failed; it is still in the product folder
  kRefused,  // not the file the catalogue names (or one it does not name); it is still in the product folder
  kMissing,  // neither in the product folder nor recorded as moved
};

struct Transfer {
  Catalogue catalogue = Catalogue::BuiltIn();
  MoveRecord record;               // the earlier runs' moves, then this one's
  std::vector<MovedFile> arrived;  // copied by this run
  bool saved = false;              // this run wrote the record
};

void Step(const char* name) {
  if (InstallStepForTests) InstallStepForTests(name);
}

// The folders the move goes between, each opened once and held for the whole move: no copy or delete
// in them follows a link put in their place or at a name in them. `install` and `uninstaller` are
// refused when they are links or owned by someone else than the administrators or this user; the
// start folder is the one the person started setup in, whatever its name leads to.
struct MoveFolders {
  win::HeldFolder source;
  win::HeldFolder install;
  win::HeldFolder uninstaller;
  void Close() {
    source.Close();
    install.Close();
    uninstaller.Close();
  }
};

// Moves one shipped file's bytes into `to`. A file already in place (the installation directory is the
// source directory, however spelled) counts as in place and is neither copied onto itself nor removed;
// one the product folder no longer holds is in place when the record says an earlier run moved it to
// this target and the target still holds it whole. The fingerprint is of the very bytes the copy reads
// and writes. A source that is a link, or has a second name, is not copied: it fails as a copy does.
// A checked build installs a file only when those bytes are the ones its catalogue names: the check
// decides before the copy takes the target's name, so a refused file replaces nothing.
Placed copyshipped(const char* name, const std::string& target, Transfer& transfer, MoveFolders& folders,
                   win::HeldFolder& to) {
  std::string source = SourceDir + name;
  if (win::GetFileAttributesA(source) == win::INVALID_FILE_ATTRIBUTES)
    return transfer.record.HoldsWhole(name) ? Placed::kInPlace : Placed::kMissing;
  if (win::SameFile(source, target)) return Placed::kInPlace;
  Fingerprinter fingerprinter;
  if (!folders.source.Held() || !to.Held()) return Placed::kFailed;
  const auto fingerprint = [&](std::string_view piece) { fingerprinter.Add(piece); };
  const Catalogue& catalogue = transfer.catalogue;
  if (!catalogue.checked()) {
    if (!win::CopyFileBetween(folders.source, name, to, name, fingerprint)) return Placed::kFailed;
    transfer.arrived.push_back({name, target, fingerprinter.Result()});
    return Placed::kArrived;
  }
  // A file the product does not ship, or not of the size it ships, is refused before a byte is read.
  std::uint64_t size = 0;
  if (!win::FileSize(source, size)) return Placed::kFailed;
  if (!catalogue.SizeMatches(name, size)) return Placed::kRefused;
  FileCheck check(catalogue.Find(name));
  bool refused = false;
  const bool copied = win::CopyFileBetween(
      folders.source, name, to, name,
      [&](std::string_view piece) {
        fingerprinter.Add(piece);
        check.Add(piece);
      },
      [&] {
        refused = !check.Passed();
        return !refused;
      });
  if (!copied) return refused ? Placed::kRefused : Placed::kFailed;
  transfer.arrived.push_back({name, target, fingerprinter.Result()});
  return Placed::kArrived;
}

void copyfailed(win::FolderLock& transfer_lock, MoveFolders* folders = nullptr) {
  transfer_lock.Release();
  if (folders) folders->Close();  // nothing is held while the person reads the message
  Application->MessageBox(kCopyFailedMessage, Application->Title, ui::MB_OK);
  InstallFailed = true;
}

// The main program is not the one the catalogue names: nothing of it was put in place.
void mainrefused(win::FolderLock& transfer_lock, MoveFolders& folders) {
  transfer_lock.Release();
  folders.Close();  // nothing is held while the person reads the message
  Application->MessageBox(NotTheOneMessage({kMainExecutable}), "Setup", ui::MB_OK | ui::MB_ICONERROR);
  InstallFailed = true;
}

// Removes the sources of the files this run copied, once their moves are recorded where a later run
// finds them: a source deleted without its record would leave that run no way to know the file is
// installed. When the record cannot be written, the sources stay; the next run copies them again.
void removesources(Transfer& transfer, win::HeldFolder& source_folder) {
  if (transfer.arrived.empty()) return;
  // Earlier moves whose files the product folder holds again are over.
  transfer.record.Filter([](const MovedFile& moved) {
    return win::GetFileAttributesA(SourceDir + moved.name) == win::INVALID_FILE_ATTRIBUTES;
  });
  for (const MovedFile& moved : transfer.arrived) transfer.record.Add(moved);
  if (!transfer.record.Save()) return;
  transfer.saved = true;
  Step("recorded");
  for (const char* name : kShippedFiles)
    for (const MovedFile& moved : transfer.arrived)
      if (moved.name == name) {
        source_folder.DeleteFileIn(name);
        Step((std::string("removed ") + name).c_str());
      }
}

bool MoveFinished = false;  // every shipped file left the product folder: the record can go at the end

}  // namespace

void installfiles() {
  InstallFailed = false;
  UninstallerPlaced = false;
  MoveFinished = false;
  getshellfolders();
  createinstalldir();

  // Another installer moving this product's files now stops this one before it deletes anything: its
  // checks of the sources and the other's moves would interleave. It ends as it would a moment later,
  // when the sources are gone. The hold is let go before any message waits for the person.
  win::FolderLock transfer_lock;
  bool busy = !transfer_lock.TryAcquire(SourceDir) && win::GetLastError() == win::ERROR_SHARING_VIOLATION;
  if (busy) {
    copyfailed(transfer_lock);
    return;
  }
  // A folder that cannot be held (a link, one someone else owns, missing) fails each copy into or out
  // of it as a copy fails: an installation folder so, before anything is copied or deleted.
  MoveFolders folders;
  folders.source.Open(SourceFolder(), false);
  folders.install.Open(InstallDir, true);
  folders.uninstaller.Open(UninstallerDir, true);

  // No installed file is deleted before its replacement arrived whole: a copy replaces its target in
  // one step, so when the new main program cannot be copied (missing, unreadable, a full disk) the
  // previous installation stays working. One that an interrupted run moved whole to this target is
  // installed.
  // A record naming other targets (another folder typed, or written by someone else) is trusted for
  // nothing and left as it is.
  Transfer transfer;
  transfer.record.Load(SourceDir, OwnTargets());
  Step("main program");
  Placed main =
      copyshipped(kMainExecutable, InstallTarget(kMainExecutable), transfer, folders, folders.install);
  if (main == Placed::kRefused) {
    mainrefused(transfer_lock, folders);
    return;
  }
  if (main == Placed::kFailed || main == Placed::kMissing) {
    // A main program neither here nor whole where this record says it went: no run can finish that
    // move from this folder, and the record goes.
    if (main == Placed::kMissing && transfer.record.found() == MoveRecord::Found::kTrusted)
      transfer.record.Remove();
    copyfailed(transfer_lock, &folders);
    return;
  }
  Step("main program copied");
  if (!win::SameFile(SourceDir + kOldDocument, InstallTarget(kOldDocument)))
    folders.install.DeleteFileIn(kOldDocument);

  // A file whose copy failed stays in the product folder and is named to the person; one missing from
  // the source and not recorded as moved is no failure, and the new product does not keep its old copy.
  std::string not_installed;
  std::vector<std::string> refused;  // named to the person as not the files this setup was made for
  auto copyother = [&](const char* name, const std::string& target, win::HeldFolder& to) {
    Step(name);
    Placed placed = copyshipped(name, target, transfer, folders, to);
    if (placed == Placed::kFailed || placed == Placed::kRefused)
      not_installed += (not_installed.empty() ? "" : ", ") + std::string(name);
    if (placed == Placed::kRefused) refused.push_back(name);
    if (placed == Placed::kMissing && !transfer.record.Recorded(name) &&
        std::find_if(kDroppedWhenNotShipped.begin(), kDroppedWhenNotShipped.end(), [&](const char* dropped) {
          return std::string(dropped) == name;
        }) != kDroppedWhenNotShipped.end())
      to.DeleteFileIn(name);
    Step((std::string(name) + " copied").c_str());
    return placed;
  };
  for (const char* name : kProductFiles) copyother(name, InstallTarget(name), folders.install);
  const std::string uninstaller = UninstallerDir + "\\" + kUninstaller;
  Placed uninstaller_placed = copyother(kUninstaller, uninstaller, folders.uninstaller);
  // The Uninstall entry and link point at the uninstaller: only when it is there, this run's or (its
  // copy failed, or it was not shipped) an earlier installation's.
  UninstallerPlaced =
      uninstaller_placed == Placed::kArrived || uninstaller_placed == Placed::kInPlace || IsFile(uninstaller);
  const std::string uninstaller_message =
      uninstaller_placed == Placed::kFailed || uninstaller_placed == Placed::kRefused ||
              uninstaller_placed == Placed::kMissing
          ? UninstallerMessage(uninstaller_placed != Placed::kMissing, uninstaller)
          : "";

  // Repaints and the sign-up connection's notifications run here.
  Application->ProcessMessages();

  removesources(transfer, folders.source);
  MoveFinished = not_installed.empty();
  transfer_lock.Release();
  folders.Close();
  if (!not_installed.empty() || !uninstaller_message.empty()) {
    const bool record_kept = transfer.saved || (transfer.record.found() == MoveRecord::Found::kTrusted &&
                                                !transfer.record.empty());
    std::string text = not_installed.empty() ? "" : NotInstalledMessage(not_installed);
    if (!not_installed.empty() && record_kept) text += kRecordKeptNote;  // "That folder": the product folder
    if (!refused.empty()) text += "\r\r" + NotTheOneMessage(refused);
    if (!uninstaller_message.empty()) text += (text.empty() ? "" : "\r\r") + uninstaller_message;
    Application->MessageBox(text, Application->Title,
                            refused.empty() ? ui::MB_OK : ui::MB_OK | ui::MB_ICONERROR);
  }

  LinkTarget = InstallTarget(kMainExecutable);
  if (AddDesktopIcon) makedesktopshortcut();
  if (AddStartMenuLinks) makestartmenushortcuts();
  Step("shortcuts made");
}

std::string ProductSizeProblem() {
  const Catalogue catalogue = Catalogue::BuiltIn();
  if (!catalogue.checked()) return "";
  std::vector<std::string> wrong;
  for (const char* name : kShippedFiles) {
    std::uint64_t size = 0;
    // A file that is not there, or cannot be read, is left to the move, which says what it says today.
    if (win::FileSize(SourceDir + name, size) && !catalogue.SizeMatches(name, size)) wrong.push_back(name);
  }
  // The main program first: it is the one a person looks for.
  std::stable_partition(wrong.begin(), wrong.end(),
                        [](const std::string& name) { return name == kMainExecutable; });
  return wrong.empty() ? "" : NotTheOneMessage(wrong);
}

bool ProductChecked() { return Catalogue::BuiltIn().checked(); }

void finishinstall() {
  // A file still in the product folder (its copy failed) is for a later run, which needs the record of
  // the others' moves to go on without them.
  if (!MoveFinished) return;
  MoveFinished = false;
  win::DeleteFileA(SourceDir + kMoveRecordName);
}

void ResetInstallStateForTests() {
  SourceDir = WindowsDir = InstallDir = UninstallerDir = DesktopDir = StartMenuDir = "";
  AddDesktopIcon = AddStartMenuLinks = InstallFailed = SkipSignUp = UninstallerPlaced = MoveFinished = false;
  InstallStepForTests = nullptr;
  ResetLinkStateForTests();
}

}  // namespace setup
