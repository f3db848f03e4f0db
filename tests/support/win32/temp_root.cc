// The Windows side of TempRoot: the tests run under Wine (scripts/wine-run.sh), where the system is the
// Wine prefix and drive C is its own. A test gets the prefix to itself (the Windows test programs run
// one at a time), a registry of its own (RegistrySandbox) whose shell folders point at the user's
// profile, and leaves behind nothing it made in the folders the installer and the tests write to.
#include "support/temp_root.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

#include "support/win32/host_shell.h"
#include "support/win32/registry_sandbox.h"
#include "win/paths.h"
#include "win/registry.h"

namespace fs = std::filesystem;

namespace testing_support {
namespace {

// The user's own profile, where the sandboxed shell folders of TempRoot point.
std::string ProfileFolder() {
  const char* user = std::getenv("USERNAME");
  return std::string("C:/users/") + (user ? user : "root");
}

// The folders whose new entries a test removes when it ends, as paths on drive C.
std::vector<std::string> WatchedFolders() {
  const std::string profile = ProfileFolder();
  return {"C:/",   "C:/windows",         "C:/Program Files",
          profile, profile + "/Desktop", profile + "/Start Menu/Programs"};
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
  return names;
}

const char kHosts[] = "C:/windows/system32/drivers/etc/hosts";

struct Snapshot {
  std::vector<std::pair<std::string, std::set<std::string>>> folders;
  std::vector<std::string> drives;  // host paths of the drive links made
  std::string hosts;
  RegistrySandbox registry;
};

// The snapshots of the roots alive, innermost last (a test may hold two installers at once).
std::vector<std::unique_ptr<Snapshot>> snapshots;

void SetString(win::HKEY key, const std::string& name, const std::string& value) {
  win::RegSetValueExA(key, name, win::REG_SZ, reinterpret_cast<const win::BYTE*>(value.c_str()),
                      static_cast<win::DWORD>(value.size() + 1));
}

}  // namespace

TempRoot::TempRoot() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (!prefix || !*prefix) throw std::runtime_error("the Windows tests run under Wine (scripts/wine-run.sh)");
  // The root's own folder holds nothing of the system here (no hives, no drive folders): a fresh,
  // empty folder of the test's.
  saved_cwd_ = fs::current_path().string();
  for (int attempt = 0; host_.empty(); ++attempt) {
    fs::path folder = fs::temp_directory_path() / ("setup-root-" + std::to_string(std::random_device{}()) +
                                                   "-" + std::to_string(attempt));
    std::error_code ec;
    if (fs::create_directory(folder, ec)) host_ = folder.string();
    if (attempt > 100) throw std::runtime_error("cannot make a temporary folder");
  }
  snapshots.push_back(std::make_unique<Snapshot>());
  Snapshot* current = snapshots.back().get();
  for (const auto& folder : WatchedFolders()) current->folders.emplace_back(folder, Entries(folder));
  current->hosts = ReadFile(kHosts);
  // The user's shell folders, as the emulation seeds them, in the sandboxed registry.
  std::error_code ec;
  win::HKEY key = nullptr;
  win::RegCreateKeyExA(win::HKEY_CURRENT_USER,
                       "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                       win::KEY_ALL_ACCESS, &key, nullptr);
  std::string profile = WatchedFolders()[3];
  for (char& c : profile)
    if (c == '/') c = '\\';
  // Folders made here go again with the profile's other new entries.
  fs::create_directories(WatchedFolders()[4], ec);
  fs::create_directories(WatchedFolders()[5], ec);
  SetString(key, "Desktop", profile + "\\Desktop");
  SetString(key, "Start Menu", profile + "\\Start Menu");
  win::RegCloseKey(key);
  win::SetCurrentDirectoryA("C:\\");
}

TempRoot::~TempRoot() {
  std::error_code ec;
  fs::current_path(saved_cwd_, ec);
  Snapshot* current = snapshots.back().get();
  // Deepest folders first, so that a folder watched inside another is cleaned before it could go.
  for (auto it = current->folders.rbegin(); it != current->folders.rend(); ++it) {
    for (const auto& name : Entries(it->first)) {
      if (it->second.count(name)) continue;
      fs::path made = fs::path(it->first) / name;
      for (auto& entry : fs::recursive_directory_iterator(made, ec))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
      fs::permissions(made, fs::perms::owner_write, fs::perm_options::add, ec);
      fs::remove_all(made, ec);
    }
  }
  std::ofstream(kHosts, std::ios::binary | std::ios::trunc) << current->hosts;
  for (const auto& link : current->drives) RunHostShell("rm -f '" + link + "'");
  snapshots.pop_back();
  fs::remove_all(host_, ec);
}

std::string TempRoot::drive_c() const { return "C:/"; }  // the root, not the current directory of C:

std::string TempRoot::profile() const { return ProfileFolder(); }

// Under Wine a drive is a link in the prefix's dosdevices folder, as in the emulation; the host makes
// it, and it goes when the root does.
std::string TempRoot::MapDrive(char letter, const std::string& name) {
  std::string target = host_ + "/" + name;
  fs::create_directories(target);
  const std::string link = std::string(std::getenv("WINEPREFIX")) + "/dosdevices/" + letter + ":";
  RunHostShell("rm -f '" + link + "' && ln -s '" + HostPathOf(target) + "' '" + link + "'");
  snapshots.back()->drives.push_back(link);
  return target;
}

}  // namespace testing_support
