// What only the emulation's file services have: the hidden temporary files copies write beside their
// targets, and the sweep of those a killed copier left.
#include "win/files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/temp_root.h"

namespace win {
namespace {

using testing_support::TempRoot;

// A copy killed midway leaves its hidden temporary file; the next copy to that name removes it, but
// never one whose copier is still running, nor another name's.
TEST(FilesAbandonedTemporaries, NextCopyRemovesWhatADeadCopierLeft) {
  TempRoot root;
  const std::string folder = root.drive_c() + "/dir";
  TempRoot::WriteFile(root.drive_c() + "/source.bin", "new");
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string abandoned = folder + "/.target.bin.tmp-" + std::to_string(dead) + "-00000000deadbeef";
  const std::string running = folder + "/.target.bin.tmp-" + std::to_string(getpid()) + "-00000000feedface";
  const std::string other = folder + "/.other.bin.tmp-" + std::to_string(dead) + "-0000000000000001";
  for (const auto& f : {abandoned, running, other}) TempRoot::WriteFile(f, "partial");

  ASSERT_TRUE(CopyFileA("C:\\source.bin", "C:\\dir\\target.bin", false));
  EXPECT_EQ(TempRoot::ReadFile(folder + "/target.bin"), "new");
  EXPECT_FALSE(TempRoot::Exists(abandoned));
  EXPECT_TRUE(TempRoot::Exists(running));
  EXPECT_TRUE(TempRoot::Exists(other));  // another name's leftovers wait for a copy to that name
}

}  // namespace
}  // namespace win
