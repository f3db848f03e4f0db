#include "setup/install_dir_trust.h"

#include "win/codepage.h"
#include "win/files.h"
#include "win/paths.h"

namespace setup {

bool UsableWithoutAsking(const std::vector<FolderLevel>& levels) {
  for (const FolderLevel& level : levels) {
    const win::FolderSecurity& folder = level.security;
    // Nothing can be judged, or tightened, where the file system keeps no permissions; what the
    // system keeps, or setup locked, no one else changes, and neither the folders above it.
    if (!folder.permissions || folder.system_folder || folder.locked) return true;
    // An owner may always change the rights; another owner, or others allowed to, could take it over.
    if (!folder.owner_trusted || folder.others_may_change_rights) return false;
    // A folder others may rename or delete, or whose entries (the next folder on the way, the
    // installed files) they may rename or delete, can be replaced by one of theirs.
    if (folder.others_may_remove || folder.others_may_remove_entries) return false;
    // Into the installation folder itself nothing of theirs may be added (a library the program loads).
    if (level.target && folder.others_may_add) return false;
  }
  return true;
}

namespace {

struct Level {
  std::string path;
  bool target;
};

// The existing folders of `path`, from the deepest up to its root ("C:\", "\\server\share\").
std::vector<Level> ExistingLevels(const std::string& path) {
  const size_t root = win::RootLength(path);
  std::vector<std::string> prefixes;
  for (size_t i = root, next; i <= path.size(); i = next) {
    next = i < path.size() ? win::CharNext(path, i) : i + 1;
    const bool separator = i == path.size() || (next == i + 1 && (path[i] == '\\' || path[i] == '/'));
    if (separator && i > root && !win::EndsWithSeparator(path.substr(0, i)))
      prefixes.push_back(path.substr(0, i));
  }
  std::string top = path.substr(0, root);
  if (!win::EndsWithSeparator(top)) top += '\\';
  prefixes.insert(prefixes.begin(), top);
  std::vector<Level> levels;
  for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
    const win::DWORD attributes = win::GetFileAttributesA(*it);
    if (attributes != win::INVALID_FILE_ATTRIBUTES && (attributes & win::FILE_ATTRIBUTE_DIRECTORY))
      levels.push_back({*it, it == prefixes.rbegin()});
  }
  return levels;
}

}  // namespace

bool InstallDirUsableWithoutAsking(const std::string& install_dir) {
  std::vector<FolderLevel> levels;
  for (const Level& found : ExistingLevels(install_dir)) {
    FolderLevel level;
    level.target = found.target;
    if (!win::GetFolderSecurity(found.path, level.security)) return false;
    levels.push_back(level);
  }
  return UsableWithoutAsking(levels);
}

}  // namespace setup
