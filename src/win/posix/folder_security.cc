// A folder's security from its mode bits. The administrators are root; "others" may change a folder
// through its others' bits, or its group's where the group is anyone's but the owner's own private
// group (one of the owner's name, with no other members). A sticky folder lets nobody but an entry's
// owner rename or delete it. File systems without Unix permissions (FAT, exFAT) keep none.
#include "win/folder_security.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>

#include "win/posix/errors.h"
#include "win/posix/paths.h"

namespace win {
namespace {

constexpr long kFatMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;

bool PrivateGroupOf(gid_t gid, uid_t owner) {
  const passwd* user = getpwuid(owner);
  if (!user || user->pw_gid != gid) return false;
  const std::string name = user->pw_name ? user->pw_name : "";
  const group* entry = getgrgid(gid);
  return entry && entry->gr_name && name == entry->gr_name && (!entry->gr_mem || !entry->gr_mem[0]);
}

}  // namespace

bool GetFolderSecurity(const std::string& path, FolderSecurity& security) {
  security = FolderSecurity{};
  std::string host;
  if (!MapToHost(path, host)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return posix::FailOnPath(errno, host);
  if (!S_ISDIR(st.st_mode)) return posix::FailWith(ERROR_DIRECTORY);
  struct statfs fs;
  if (statfs(host.c_str(), &fs) == 0 &&
      (static_cast<long>(fs.f_type) == kFatMagic || static_cast<long>(fs.f_type) == kExfatMagic))
    security.permissions = false;
  security.owner_trusted = st.st_uid == 0 || st.st_uid == geteuid();
  const bool others_write =
      (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && !PrivateGroupOf(st.st_gid, st.st_uid));
  security.others_may_add = others_write;
  security.others_may_remove_entries = others_write && !(st.st_mode & S_ISVTX);
  security.others_may_change_rights = !security.owner_trusted;
  return true;
}

}  // namespace win
