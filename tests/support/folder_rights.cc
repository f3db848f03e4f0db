// The emulation's rights are the host's mode bits: group and others' write.
#include "support/folder_rights.h"

#include <sys/stat.h>

#include <cstdio>

#include "win/posix/paths.h"

namespace testing_support {

std::vector<std::string> OthersWhoMayChange(const std::string& windows_path) {
  std::string host;
  struct stat st;
  if (!win::MapToHost(windows_path, host) || lstat(host.c_str(), &st) != 0)
    return {"cannot read the mode of " + windows_path};
  if ((st.st_mode & 022) == 0) return {};
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return {std::string("group or others may write: mode ") + mode};
}

}  // namespace testing_support
