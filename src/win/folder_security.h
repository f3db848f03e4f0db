// Who besides the administrators may change a folder, as its file system records it: the owner, the
// rights granted to others (Windows: the DACL; Linux: the mode bits), and whether it is one of the
// system's own program folders. Reads the file system only; blocks on the disk; runs no handlers.
#pragma once

#include <string>

namespace win {

// "Others" are everyone but SYSTEM, the Administrators (and the system's own installer account) and
// the user this process runs as.
struct FolderSecurity {
  bool permissions = true;                 // its file system keeps permissions at all
  bool system_folder = false;              // the system's program folder or the Windows folder
  bool locked = false;                     // carries the protected DACL setup gives the folders it makes
  bool owner_trusted = true;               // owned by SYSTEM, the Administrators or this process's user
  bool others_may_add = false;             // others may create files or folders in it
  bool others_may_remove_entries = false;  // others may delete or rename what it holds, not only their own
  bool others_may_remove = false;          // others may delete or rename the folder itself
  bool others_may_change_rights = false;   // others may change its permissions or owner
};

// Reads what the file system says of the existing folder `path`. Fails like GetFileAttributesA when
// it is not there, and with ERROR_DIRECTORY when it is not a folder.
bool GetFolderSecurity(const std::string& path, FolderSecurity& security);

}  // namespace win
