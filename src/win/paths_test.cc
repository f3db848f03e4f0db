/*
 * Tests path resolution and the current directory against a temporary root where drive C: and a
 * mapped drive D: are host folders. SetUp makes the folders; each test then changes the current
 * directory, and later cases in a test depend on the directory set before them. Besides results
 * and last errors, the tests check that the host's working directory follows the Windows one.
 */
#include "win/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_root.h"
#include "win/system_root.h"

namespace win {
namespace {

namespace fs = std::filesystem;
using testing_support::TempRoot;

// weakly_canonical resolves the part of the host path that exists, links included, so later
// concatenations start from a resolved folder.
std::string Canonical(const std::string& host) { return fs::weakly_canonical(host).string(); }

std::string HostCwd() { return fs::current_path().string(); }

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_c_ = Canonical(root_.drive_c());
    fs::create_directories(drive_c_ + "/work/sub");
    fs::create_directories(drive_c_ + "/Program Files/Vantiro");
    fs::create_directories(drive_c_ + "/Caf\xC3\xA9");  // "Café" in UTF-8, as the host names it
    // D: gets its own folder, and its docs folder is where the per-drive current-directory checks
    // switch to.
    drive_d_ = Canonical(root_.MapDrive('d', "data"));
    fs::create_directories(drive_d_ + "/docs");
  }

  TempRoot root_;
  std::string drive_c_, drive_d_;
};

TEST_F(PathsTest, FullPathsResolveAgainstTheCurrentDirectories) {
  // Every relative case below resolves against C:\work\sub. ASSERT stops the test if the directory
  // cannot be set, so no case is compared against an unknown directory.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\work\\sub"));
  struct Case {
    std::string path, full;
  } cases[] = {
      {"C:\\a\\b", "C:\\a\\b"},
      {"c:/a/b/", "C:\\a\\b"},
      {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
      {"C:\\..\\..\\x", "C:\\x"},  // never above the root
      {"C:\\", "C:\\"},
      {"C:\\Vantiro. ", "C:\\Vantiro"},  // trailing dots and spaces are dropped
      {"\\top\\x", "C:\\top\\x"},        // root-relative: the current drive
      {"rel\\x", "C:\\work\\sub\\rel\\x"},
      {"..", "C:\\work"},
      {"..\\..\\..\\..", "C:\\"},
      {"C:", "C:\\work\\sub"},  // a bare drive is its current directory
      {"c:x", "C:\\work\\sub\\x"},
      {"D:", "D:\\"},          // a drive never visited: its root
      {"Q:\\any", "Q:\\any"},  // no disk access: an unmapped drive resolves too
      // Network paths: the share is the root, whichever separators are typed.
      {"\\\\server\\share\\a\\.\\b\\..\\c", "\\\\server\\share\\a\\c"},
      {"//Server/Share/Vantiro/", "\\\\Server\\Share\\Vantiro"},
      {"\\\\server/share", "\\\\server\\share\\"},
      {"\\\\server\\share\\..\\..\\x", "\\\\server\\share\\x"},
  };
  // Both the result and the output are checked, and each failure names its input path.
  for (const auto& c : cases) {
    std::string full;
    EXPECT_TRUE(GetFullPathName(c.path, full)) << c.path;
    EXPECT_EQ(full, c.full) << c.path;
  }

  // Each drive remembers its own current directory.
  ASSERT_TRUE(SetCurrentDirectoryA("D:\\docs"));
  struct Case after_switch[] = {
      {"C:", "C:\\work\\sub"}, {"C:x", "C:\\work\\sub\\x"}, {"D:", "D:\\docs"}, {"x", "D:\\docs\\x"},
      {"\\y", "D:\\y"},
  };
  for (const auto& c : after_switch) {
    std::string full;
    EXPECT_TRUE(GetFullPathName(c.path, full)) << c.path;
    EXPECT_EQ(full, c.full) << c.path;
  }
  // A bare "C:" resolves to C:'s remembered directory, so this switches drives back to C:\work\sub
  // rather than to C:'s root. The host working directory must follow.
  ASSERT_TRUE(SetCurrentDirectoryA("C:"));
  EXPECT_EQ(GetCurrentDirectoryA(), "C:\\work\\sub");
  EXPECT_TRUE(fs::equivalent(HostCwd(), drive_c_ + "/work/sub")) << HostCwd();
}

TEST_F(PathsTest, ForbiddenNamesFailWithInvalidName) {
  const std::string cases[] = {"",
                               "C:\\a<b",
                               "C:\\a>b",
                               "C:\\a:b",
                               "C:\\a\"b",
                               "C:\\a|b",
                               "a?b",
                               "C:\\a*",
                               std::string("C:\\a\x01"),
                               "\\\\server",  // a server without a share
                               "\\\\server\\",
                               "\\\\\\share",
                               "\\\\.\\COM1",  // device paths
                               "//./C:/x",
                               "\\\\?\\C:\\x",
                               "\\\\server\\sh|are"};
  for (const auto& path : cases) {
    // The output's value is never checked here: only the return value and the last error are.
    std::string out = "untouched";
    // The last error is cleared first, so an ERROR_INVALID_NAME left by an earlier case cannot
    // pass.
    SetLastError(0);
    EXPECT_FALSE(GetFullPathName(path, out)) << path;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << path;
  }
}

TEST_F(PathsTest, FailedDirectoryChangesChangeNothing) {
  // Only the drive letter is changed to upper case; the rest of the path is kept as typed.
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\WORK"));
  EXPECT_EQ(GetCurrentDirectoryA(), "C:\\WORK");  // as given, as Windows reports it
  EXPECT_TRUE(fs::equivalent(HostCwd(), drive_c_ + "/work")) << HostCwd();
  // A plain file, so that changing into it gives ERROR_DIRECTORY.
  root_.WriteFile(drive_c_ + "/work/file.txt", "x");
  struct Case {
    std::string path;
    DWORD error;
  } cases[] = {
      {"C:\\work\\missing", ERROR_FILE_NOT_FOUND}, {"C:\\missing\\deeper", ERROR_PATH_NOT_FOUND},
      {"C:\\work\\file.txt", ERROR_DIRECTORY},     {"Q:\\", ERROR_PATH_NOT_FOUND},
      {"C:\\bad|name", ERROR_INVALID_NAME},
  };
  // After each failure both the reported directory and the host's working directory must still be
  // the work folder.
  for (const auto& c : cases) {
    EXPECT_FALSE(SetCurrentDirectoryA(c.path)) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
    EXPECT_EQ(GetCurrentDirectoryA(), "C:\\WORK") << c.path;
    EXPECT_TRUE(fs::equivalent(HostCwd(), drive_c_ + "/work")) << c.path;
  }
}

}  // namespace
}  // namespace win
