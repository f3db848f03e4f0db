// Which folders setup installs into without asking, decided from what the file system says of each
// level (owner, others' rights, the system's own folders, setup's lock), and on the system setup runs on
// the levels it reads from a fresh system root (on Windows, the system's).
#include "setup/install_dir_trust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_root.h"

namespace {

using setup::FolderLevel;
using setup::UsableWithoutAsking;
using win::FolderSecurity;

// A folder only the administrators and this user may change.
FolderSecurity Sound() { return FolderSecurity{}; }

FolderSecurity With(void (*change)(FolderSecurity&)) {
  FolderSecurity security;
  change(security);
  return security;
}

TEST(InstallDirTrust, DecidesFromEveryLevelUpToTheFirstThatSettlesIt) {
  const FolderSecurity others_own = With([](FolderSecurity& s) { s.owner_trusted = false; });
  const FolderSecurity others_rights = With([](FolderSecurity& s) { s.others_may_change_rights = true; });
  const FolderSecurity others_rename = With([](FolderSecurity& s) { s.others_may_remove = true; });
  const FolderSecurity others_delete_inside =
      With([](FolderSecurity& s) { s.others_may_add = s.others_may_remove_entries = true; });
  const FolderSecurity others_add = With([](FolderSecurity& s) { s.others_may_add = true; });
  const FolderSecurity no_permissions = With([](FolderSecurity& s) {
    s.permissions = false;
    s.others_may_add = s.others_may_remove_entries = true;
  });
  const FolderSecurity system = With([](FolderSecurity& s) { s.system_folder = true; });
  const FolderSecurity locked = With([](FolderSecurity& s) { s.locked = true; });
  struct Case {
    const char* what;
    std::vector<FolderLevel> levels;  // deepest first
    bool silent;
  };
  const Case cases[] = {
      {"nothing exists on the way (a root only, sound)", {{Sound(), false}}, true},
      {"a sound folder in sound parents", {{Sound(), true}, {Sound(), false}}, true},
      {"the folder owned by another user", {{others_own, true}, {Sound(), false}}, false},
      {"others may change the folder's rights", {{others_rights, true}, {Sound(), false}}, false},
      {"others may rename the folder", {{others_rename, true}, {Sound(), false}}, false},
      {"others may add files to the folder", {{others_add, true}, {Sound(), false}}, false},
      {"a parent others may add to, but change nothing in (a drive's root)",
       {{Sound(), true}, {others_add, false}},
       true},
      {"a parent others may add to, deepest existing (the folder will be made)", {{others_add, false}}, true},
      {"a parent in which others may delete or rename entries",
       {{Sound(), true}, {others_delete_inside, false}},
       false},
      {"a parent owned by another user", {{Sound(), true}, {Sound(), false}, {others_own, false}}, false},
      {"the system's program folder, whatever is above it",
       {{system, false}, {others_delete_inside, false}},
       true},
      {"a folder setup locked, whatever is above it", {{locked, true}, {others_own, false}}, true},
      {"a folder others may change inside the system's program folder",
       {{others_add, true}, {system, false}},
       false},
      {"a drive without permissions", {{no_permissions, true}, {no_permissions, false}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(UsableWithoutAsking(c.levels), c.silent) << c.what;
}

// The default folder, in a root whose folders are this user's, and a folder that does not exist yet.
TEST(InstallDirTrust, TheDefaultFolderOfAFreshRootGoesOnWithoutAsking) {
  testing_support::TempRoot root;
  EXPECT_TRUE(setup::InstallDirUsableWithoutAsking("C:\\Program Files\\Vantiro"));
  EXPECT_TRUE(setup::InstallDirUsableWithoutAsking("C:\\Vantiro\\Not\\Made\\Yet"));
}

}  // namespace
