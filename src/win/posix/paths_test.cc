// The emulation's mapping between Windows paths and host paths through the system root's drive links.
#include "win/posix/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/process_state.h"
#include "support/temp_root.h"
#include "win/paths.h"
#include "win/posix/system_root.h"

namespace win {
namespace {

namespace fs = std::filesystem;
using testing_support::TempRoot;

// A root with a few folders on C: (one named outside ASCII) and a second drive D: with one folder.
class HostPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_c_ = fs::weakly_canonical(root_.drive_c()).string();
    drive_d_ = fs::weakly_canonical(root_.MapDrive('d', "data")).string();
    for (const char* folder : {"/work/sub", "/Program Files/Vantiro", "/Caf\xC3\xA9"})
      fs::create_directories(drive_c_ + folder);  // "Café" in UTF-8, as the host names it
    fs::create_directories(drive_d_ + "/docs");
  }

  TempRoot root_;
  std::string drive_c_, drive_d_;
};

TEST_F(HostPathsTest, MapsToHostPathsMatchingExistingNamesWithoutRegardToCase) {
  const std::string user = ProfileUserName();
  struct Case {
    std::string path, host;
  } cases[] = {
      {"C:\\", drive_c_},
      {"C:\\PROGRAM FILES\\vantiro", drive_c_ + "/Program Files/Vantiro"},
      {"C:/program files/VANTIRO/readme.txt", drive_c_ + "/Program Files/Vantiro/readme.txt"},
      {"C:\\USERS\\" + user + "\\start menu\\programs\\Vantiro",
       drive_c_ + "/users/" + user + "/Start Menu/Programs/Vantiro"},
      {"C:\\Caf\xE9", drive_c_ + "/Caf\xC3\xA9"},       // Windows-1252 in, UTF-8 on the host
      {"C:\\CAF\xC9\\x", drive_c_ + "/Caf\xC3\xA9/x"},  // É matches é
      {"C:\\New Caf\xE9\\Deeper", drive_c_ + "/New Caf\xC3\xA9/Deeper"},  // missing names kept as given
      {"C:\\..\\..\\work", drive_c_ + "/work"},
      {"d:\\DOCS", drive_d_ + "/docs"},
      {"Z:\\", "/"},
      {"z:\\" + drive_c_.substr(1) + "\\WORK", drive_c_ + "/work"},
  };
  for (const auto& c : cases) {
    std::string host;
    EXPECT_TRUE(MapToHost(c.path, host)) << c.path;
    EXPECT_EQ(host, c.host) << c.path;
  }
}

TEST_F(HostPathsTest, ForbiddenNamesMapToNothing) {
  for (const std::string path : {"", "C:\\a<b", "a?b", "\\\\server", "\\\\.\\nul"}) {
    std::string out = "untouched";
    SetLastError(0);
    EXPECT_FALSE(MapToHost(path, out)) << path;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << path;
  }
}

// A network share is the folder dosdevices/unc/SERVER/SHARE of the root: names matched without regard
// to case, as for a drive's; one that is not there cannot be reached.
TEST_F(HostPathsTest, NetworkPathsMapToTheSharesFolder) {
  const std::string share = root_.host() + "/dosdevices/unc/FileServer/Products";
  fs::create_directories(share + "/Vantiro");
  const std::string canonical = fs::weakly_canonical(share).string();
  struct Case {
    std::string path, host;
  } cases[] = {
      {"\\\\fileserver\\products", canonical},
      {"//FILESERVER/Products/vantiro/readme.txt", canonical + "/Vantiro/readme.txt"},
      {"\\\\FileServer\\Products\\..\\New\\x", canonical + "/New/x"},
  };
  for (const auto& c : cases) {
    std::string host;
    EXPECT_TRUE(MapToHost(c.path, host)) << c.path;
    EXPECT_EQ(host, c.host) << c.path;
  }
  for (const std::string path : {"\\\\FileServer\\Other\\x", "\\\\nowhere\\Products"}) {
    std::string host;
    SetLastError(0);
    EXPECT_FALSE(MapToHost(path, host)) << path;
    EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH) << path;
  }
}

TEST_F(HostPathsTest, UnmappedAndNotReadyDrivesFailLikeWindows) {
  fs::create_directory_symlink("../nowhere", root_.host() + "/dosdevices/e:");
  std::string host;
  EXPECT_FALSE(MapToHost("Q:\\x", host));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(MapToHost("E:\\x", host));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);

  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 4) | (1u << 25));  // C, D, E, Z
  EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeA("d:"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeA("E:\\"), DRIVE_REMOVABLE);
  EXPECT_EQ(GetDriveTypeA("Q:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveTypeA("C:\\windows"), DRIVE_NO_ROOT_DIR);  // not a root
  EXPECT_EQ(GetDriveTypeA(""), DRIVE_FIXED);                   // the current drive
}

// A drive whose link leads nowhere is not ready; changing to it changes nothing, here or on the host.
TEST_F(HostPathsTest, ChangeToADriveThatIsNotReadyChangesNothing) {
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\work"));
  fs::create_directory_symlink("../nowhere", root_.host() + "/dosdevices/e:");
  EXPECT_FALSE(SetCurrentDirectoryA("E:\\"));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  EXPECT_EQ(GetCurrentDirectoryA(), "C:\\work");
  EXPECT_EQ(fs::current_path().string(), drive_c_ + "/work");
}

TEST_F(HostPathsTest, HostPathsMapBackToTheDriveThatHoldsThem) {
  std::string nested =
      fs::weakly_canonical(root_.MapDrive('f', "drive_c/work")).string();  // F: inside C: wins for its files
  struct Case {
    std::string host, windows;
  } cases[] = {
      {drive_c_, "C:\\"},
      {drive_c_ + "/Program Files/Vantiro", "C:\\Program Files\\Vantiro"},
      {drive_c_ + "/Caf\xC3\xA9/new", "C:\\Caf\xE9\\new"},
      {drive_c_ + "/\xE6\x97\xA5", "C:\\?"},  // a name the code page lacks
      // Names Windows would read as another folder's: each use fails as an invalid name instead.
      {drive_c_ + "/src./x", "C:\\src.?\\x"},
      {drive_c_ + "/trail ", "C:\\trail ?"},
      {drive_c_ + "/a\\b", "C:\\a?b"},
      {drive_c_ + "/work/sub/../sub/./x", "F:\\sub\\x"},
      {nested, "F:\\"},
      {drive_d_ + "/docs", "D:\\docs"},
      {"/usr/bin", "Z:\\usr\\bin"},
      {"/", "Z:\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(HostToWindows(c.host), c.windows) << c.host;
}

TEST_F(HostPathsTest, CurrentDirectoryStartsAsTheHostsMappedBack) {
  struct Case {
    std::string host, windows;
  } cases[] = {
      {drive_c_ + "/Program Files/Vantiro", "C:\\Program Files\\Vantiro"},
      {drive_d_, "D:\\"},
      {"/usr", "Z:\\usr"},
  };
  for (const auto& c : cases) {
    testing_support::ForgetProcessState();
    ASSERT_EQ(chdir(c.host.c_str()), 0) << c.host;
    EXPECT_EQ(GetCurrentDirectoryA(), c.windows) << c.host;
    std::string full;
    ASSERT_TRUE(GetFullPathName("x", full));
    EXPECT_EQ(full, c.windows + (c.windows.size() > 3 ? "\\x" : "x"));
  }
}

}  // namespace
}  // namespace win
