// Whether the installation folder may be used without asking: an existing folder, or a folder on its
// way up to the drive's root, that someone other than the administrators could change would let them
// replace the installed program, which an administrator later runs. Reads the file system; never blocks
// for long; runs no handlers.
#pragma once

#include <string>
#include <vector>

#include "win/folder_security.h"

namespace setup {

// What setup asks when the folder is not the administrators' alone.
inline constexpr char kOthersMayChangeQuestion[] =
    "Other users of this computer could change the program installed in this folder, or replace the "
    "folder.\r\rDo you want to install there anyway?";

// One existing folder on the way to the installation folder.
struct FolderLevel {
  win::FolderSecurity security;
  bool target = false;  // the installation folder itself (its files go in here)
};

// True when the folders may be used without asking. `levels` run from the deepest existing folder up to
// the drive's root. A folder the system keeps (its program folders), one setup locked, or a file
// system without permissions settles it, with whatever lies above; otherwise every level must be safe
// from others: owned by a trusted owner, its rights and its name beyond their reach, and, for the
// installation folder itself, nothing they can add to it.
bool UsableWithoutAsking(const std::vector<FolderLevel>& levels);

// Reads the levels of `install_dir` (a text InstallDirProblem accepted) and decides. A level that cannot
// be read counts as one others may change.
bool InstallDirUsableWithoutAsking(const std::string& install_dir);

}  // namespace setup
