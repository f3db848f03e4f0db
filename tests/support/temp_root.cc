/*
 * Builds and removes one test's emulated root. The constructor makes a unique temporary folder,
 * points WINROOT at it, drops cached state, seeds the root and moves to C:\. The destructor
 * restores the working directory, drops the state again and deletes the folder.
 */
#include "support/temp_root.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/process_state.h"
#include "win/paths.h"
#include "win/posix/system_root.h"
#include "win/system_root.h"

namespace fs = std::filesystem;

namespace testing_support {

TempRoot::TempRoot() {
  saved_cwd_ = fs::current_path().string();
  std::string pattern = (fs::temp_directory_path() / "setup-root-XXXXXX").string();
  // mkdtemp fills in the Xs inside the string's own buffer, so pattern then holds the folder made.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  host_ = pattern;
  winroot_.Set(host_);
  // This must follow the WINROOT change and precede seeding, or the layer would keep the previous
  // root.
  testing_support::ForgetProcessState();
  if (!win::EnsureSystemRoot()) throw std::runtime_error("cannot seed system root " + host_);
  win::SetCurrentDirectoryA("C:\\");
}

TempRoot::~TempRoot() {
  std::error_code ec;
  // The error_code overloads keep the destructor from throwing.
  fs::current_path(saved_cwd_, ec);
  testing_support::ForgetProcessState();
  // Tests may leave read-only folders behind; make them writable so the removal succeeds.
  for (auto it = fs::recursive_directory_iterator(host_, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Symlinks are skipped so no folder outside the root has its permissions changed.
    if (!it->is_symlink() && it->is_directory(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(host_, ec);
}

std::string TempRoot::drive_c() const { return host_ + "/drive_c"; }

std::string TempRoot::profile() const { return drive_c() + "/users/" + win::ProfileUserName(); }

std::string TempRoot::MapDrive(char letter, const std::string& name) {
  std::string target = host_ + "/" + name;
  fs::create_directories(target);
  fs::path link = fs::path(host_) / "dosdevices" / (std::string(1, letter) + ":");
  std::error_code ec;
  // Removing any existing link lets a drive be remapped.
  fs::remove(link, ec);
  // Example: letter 'd' and name "e" give dosdevices/d: -> ../e, which resolves to the root's e
  // folder.
  fs::create_directory_symlink("../" + name, link);
  return target;
}

}  // namespace testing_support
