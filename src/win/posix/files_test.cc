// What only the emulation's file services have: the hidden temporary files copies write beside their
// targets and the sweep of those a killed copier left, the host's file-size limit, folder locks that
// the kernel drops with their process, POSIX modes and pipes, and host names in UTF-8.
#include "win/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>

#include "support/temp_root.h"
#include "win/temporary_files.h"

namespace win {
namespace {

using testing_support::TempRoot;

// A root with the folders C:\src and C:\dst.
class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"/src", "/dst"}) std::filesystem::create_directories(c_ + folder);
  }
  static long EntriesIn(const std::string& folder) {
    using std::filesystem::directory_iterator;
    return std::distance(directory_iterator(folder), directory_iterator{});
  }

  TempRoot root_;
  const std::string c_ = root_.drive_c();
};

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
  const std::string running = folder + "/.target.bin" + TemporarySuffix(CurrentWriter(), 0xfeedface);
  const std::string other = folder + "/.other.bin.tmp-" + std::to_string(dead) + "-0000000000000001";
  for (const auto& f : {abandoned, running, other}) TempRoot::WriteFile(f, "partial");

  ASSERT_TRUE(CopyFileA("C:\\source.bin", "C:\\dir\\target.bin", false));
  EXPECT_EQ(TempRoot::ReadFile(folder + "/target.bin"), "new");
  EXPECT_FALSE(TempRoot::Exists(abandoned));
  EXPECT_TRUE(TempRoot::Exists(running));
  EXPECT_TRUE(TempRoot::Exists(other));  // another name's leftovers wait for a copy to that name
}

// A write past the process's file-size limit fails with "disk full" rather than killing the process,
// and leaves the old target and no temporary file.
TEST_F(HostFilesTest, CopyPastTheFileSizeLimitFailsCleanly) {
  root_.WriteFile(c_ + "/src/big.bin", std::string(256 * 1024, 'b'));
  root_.WriteFile(c_ + "/dst/big.bin", "old");
  // The limit applies to the whole process: take it in a child.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{64 * 1024, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
    if (CopyFileA("C:\\src\\big.bin", "C:\\dst\\big.bin", false)) _exit(11);
    _exit(GetLastError() == ERROR_DISK_FULL ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(root_.ReadFile(c_ + "/dst/big.bin"), "old");
  EXPECT_EQ(EntriesIn(c_ + "/dst"), 1);
}

// A copy carries the source's POSIX mode to the new target.
TEST_F(HostFilesTest, CopyKeepsTheMode) {
  namespace fs = std::filesystem;
  root_.WriteFile(c_ + "/src/run.exe", "new program");
  fs::permissions(c_ + "/src/run.exe", fs::perms(0750));
  root_.WriteFile(c_ + "/dst/run.exe", "old");
  fs::permissions(c_ + "/dst/run.exe", fs::perms(0600));
  EXPECT_TRUE(CopyFileA("C:\\src\\run.exe", "C:\\dst\\run.exe", false));
  EXPECT_EQ(fs::status(c_ + "/dst/run.exe").permissions() & fs::perms::all, fs::perms(0750));
}

// What a copy installs is nobody else's to change: the source's mode loses the group's and others'
// write, and keeps everything else; and a protected folder is 0755 whatever the umask.
TEST_F(HostFilesTest, CopiesAndProtectedFoldersAreNotWritableByGroupOrOthers) {
  namespace fs = std::filesystem;
  struct Case {
    unsigned source, copy;
  } cases[] = {{0777, 0755}, {0666, 0644}, {0775, 0755}, {0620, 0600}, {0750, 0750}, {0444, 0444}};
  root_.WriteFile(c_ + "/src/file", "bytes");
  for (const auto& c : cases) {
    fs::permissions(c_ + "/src/file", fs::perms(c.source));
    EXPECT_TRUE(CopyFileA("C:\\src\\file", "C:\\dst\\file", false));
    EXPECT_EQ(fs::status(c_ + "/dst/file").permissions() & fs::perms::all, fs::perms(c.copy))
        << std::oct << c.source;
  }
  const mode_t before = umask(0);
  const bool made = CreateProtectedDirectoryA("C:\\dst\\Protected");
  umask(before);
  ASSERT_TRUE(made);
  EXPECT_EQ(fs::status(c_ + "/dst/Protected").permissions(), fs::perms(0755));
}

// Host files that are not regular files, and host spellings of a file (a link, drive Z:).
TEST_F(HostFilesTest, CopyRefusesPipesAndKnowsTheFileUnderItsHostNames) {
  root_.WriteFile(c_ + "/dst/a.txt", "old");
  ASSERT_EQ(mkfifo((c_ + "/src/fifo").c_str(), 0600), 0);
  EXPECT_FALSE(CopyFileA("C:\\src\\fifo", "C:\\dst\\a.txt", false));  // nothing but files; no hang
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(root_.ReadFile(c_ + "/dst/a.txt"), "old");

  const std::string host_c = std::filesystem::canonical(c_).string();
  std::string through_z = "Z:" + host_c + "/dst/a.txt";
  std::replace(through_z.begin(), through_z.end(), '/', '\\');
  std::filesystem::create_symlink(host_c + "/dst/a.txt", host_c + "/src/soft.txt");
  for (const std::string& target : {through_z, std::string("C:\\src\\soft.txt")}) {
    EXPECT_FALSE(CopyFileA("C:\\dst\\a.txt", target, false)) << target;
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << target;
    EXPECT_EQ(root_.ReadFile(c_ + "/dst/a.txt"), "old") << target;
  }
}

// Host names are UTF-8: a listing gives them in the code page, and '?' for what it lacks.
TEST_F(HostFilesTest, ListDirectoryConvertsHostNamesToTheCodePage) {
  root_.WriteFile(c_ + "/src/Caf\xC3\xA9.txt", "");
  root_.WriteFile(c_ + "/src/\xE6\x97\xA5.txt", "");
  std::vector<FindData> entries;
  ASSERT_TRUE(ListDirectory("C:\\src", entries));
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"?.txt", "Caf\xE9.txt"}));
}

// The hold goes with its holder, even one killed outright: the kernel drops the lock with the process.
TEST_F(HostFilesTest, FolderLockDiesWithItsHolder) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    FolderLock theirs;
    char taken = theirs.TryAcquire("C:\\src") ? 'y' : 'n';
    if (write(ready[1], &taken, 1) != 1) _exit(1);
    pause();  // holds until killed
    _exit(0);
  }
  char taken = 0;
  ASSERT_EQ(read(ready[0], &taken, 1), 1);
  EXPECT_EQ(taken, 'y');
  FolderLock mine;
  EXPECT_FALSE(mine.TryAcquire("C:\\src"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(mine.TryAcquire("C:\\src")) << "a killed holder holds nothing";
  close(ready[0]);
  close(ready[1]);
}

// A held folder: what happens inside it goes to the folder that was opened, even once its name leads
// elsewhere; a link is refused where setup expects a folder or a file of its own.
TEST_F(HostFilesTest, AHeldFolderSwappedForALinkIsNotFollowed) {
  namespace fs = std::filesystem;
  TempRoot::WriteFile(c_ + "/src/a.txt", "product");
  TempRoot::WriteFile(c_ + "/elsewhere/old.doc", "someone's");
  HeldFolder from, to;
  ASSERT_TRUE(from.Open("C:\\src", false));
  ASSERT_TRUE(to.Open("C:\\dst", true));
  TempRoot::WriteFile(c_ + "/dst/old.doc", "installed earlier");
  // Between two steps someone renames the folder away and puts a link to another in its place.
  fs::rename(c_ + "/dst", c_ + "/moved");
  fs::create_directory_symlink(c_ + "/elsewhere", c_ + "/dst");

  std::string seen;
  ASSERT_TRUE(CopyFileBetween(from, "a.txt", to, "a.txt", [&](std::string_view piece) { seen += piece; }));
  EXPECT_EQ(seen, "product");
  ASSERT_TRUE(to.DeleteFileIn("old.doc"));
  EXPECT_EQ(TempRoot::ReadFile(c_ + "/moved/a.txt"), "product");
  EXPECT_FALSE(TempRoot::Exists(c_ + "/moved/old.doc"));
  EXPECT_FALSE(TempRoot::Exists(c_ + "/elsewhere/a.txt"));
  EXPECT_EQ(TempRoot::ReadFile(c_ + "/elsewhere/old.doc"), "someone's");
  EXPECT_EQ(EntriesIn(c_ + "/moved"), 1);  // no temporary left behind

  // Opened now, the link is refused; started in, it is followed (the folder the person chose).
  HeldFolder again;
  EXPECT_FALSE(again.Open("C:\\dst", true));
  EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
  EXPECT_TRUE(again.Open("C:\\dst", false));
}

TEST_F(HostFilesTest, ASourceThatIsALinkOrHasASecondNameIsRefusedAndKept) {
  namespace fs = std::filesystem;
  TempRoot::WriteFile(c_ + "/secret.txt", "for the administrators");
  fs::create_symlink(c_ + "/secret.txt", c_ + "/src/symbolic.txt");
  fs::create_hard_link(c_ + "/secret.txt", c_ + "/src/hard.txt");
  TempRoot::WriteFile(c_ + "/src/plain.txt", "plain");
  HeldFolder from, to;
  ASSERT_TRUE(from.Open("C:\\src", false));
  ASSERT_TRUE(to.Open("C:\\dst", true));
  for (const char* name : {"symbolic.txt", "hard.txt"}) {
    SCOPED_TRACE(name);
    bool called = false;
    EXPECT_FALSE(CopyFileBetween(from, name, to, name, [&](std::string_view) { called = true; }));
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
    EXPECT_FALSE(called);
    EXPECT_EQ(TempRoot::ReadFile(c_ + "/src/" + name), "for the administrators");
  }
  EXPECT_EQ(EntriesIn(c_ + "/dst"), 0);
  EXPECT_TRUE(CopyFileBetween(from, "PLAIN.TXT", to, "plain.txt", [](std::string_view) {}));  // any case
  EXPECT_EQ(TempRoot::ReadFile(c_ + "/dst/plain.txt"), "plain");
}

TEST_F(HostFilesTest, AFolderAnotherUserOwnsIsNotHeldForInstalling) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  ASSERT_EQ(chown((c_ + "/dst").c_str(), 65534, 65534), 0);
  HeldFolder folder;
  EXPECT_FALSE(folder.Open("C:\\dst", true));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(folder.Open("C:\\dst", false));
}

}  // namespace
}  // namespace win
