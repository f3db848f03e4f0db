// What only the Windows implementation of the file services has: the copy's mends over the system's own
// CopyFile, and a file's spelling that only Wine gives it (drive Z:).
#include "win/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_root.h"
#include "win/hex.h"
#include "win/temporary_files.h"

// The Windows headers come last, <windows.h> first among them, then the undef header (see
// undef_windows.h).
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace win {
namespace {

namespace fs = std::filesystem;
using testing_support::TempRoot;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Win32FilesTest : ::testing::Test {
  TempRoot root;
  std::string src = root.drive_c() + "src", dst = root.drive_c() + "dst";
  void SetUp() override {
    fs::create_directories(src);
    fs::create_directories(dst);
  }
};

// Under Wine drive C is also a folder of drive Z (the contract tests hold the spellings Windows has).
TEST_F(Win32FilesTest, CopyOntoItselfThroughDriveZFailsAndKeepsIt) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (!prefix) GTEST_SKIP() << "drive Z: is the host's root only under Wine";
  TempRoot::WriteFile(src + "/a.txt", "precious");
  const std::string target = std::string("Z:") + prefix + "/drive_c/src/a.txt";
  EXPECT_FALSE(CopyFileA("C:\\src\\a.txt", target, false)) << target;
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << target;
  EXPECT_EQ(TempRoot::ReadFile(src + "/a.txt"), "precious") << target;
  EXPECT_EQ(Names(src), std::vector<std::string>{"a.txt"});
}

TEST_F(Win32FilesTest, CopyGoesThroughATemporaryThatAKilledCopierLeavesForTheNextToSweep) {
  TempRoot::WriteFile(src + "/a.txt", "new");
  TempRoot::WriteFile(dst + "/a.txt", "old");
  const std::string live = ".a.txt" + TemporarySuffix(CurrentWriter(), 0xaa);
  TempRoot::WriteFile(dst + "/.a.txt.copy-2147483640-00000000000000ff", "half of a killed copy");
  TempRoot::WriteFile(dst + "/" + live, "half of a running copy");
  TempRoot::WriteFile(dst + "/.a.txt.copy-not-a-pid", "not ours to judge");
  ASSERT_TRUE(CopyFileA("C:\\src\\a.txt", "C:\\dst\\a.txt", false));
  EXPECT_EQ(TempRoot::ReadFile(dst + "/a.txt"), "new");
  // The killed copier's temporary is gone; the running one's and what does not parse are kept, and the
  // copy left no temporary of its own.
  std::vector<std::string> kept = {live, ".a.txt.copy-not-a-pid", "a.txt"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Names(dst), kept);
}

// The copy goes through a buffer: a file of many buffers and a partial one arrives whole, with its
// last-write time.
TEST_F(Win32FilesTest, CopyOfALargeFileArrivesWholeWithItsTime) {
  std::string big((3 << 20) + 12345, 'x');
  for (std::size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>(i / 4093);
  TempRoot::WriteFile(src + "/big.bin", big);
  const auto written = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(src + "/big.bin", written);
  TempRoot::WriteFile(dst + "/big.bin", "old");
  ASSERT_TRUE(CopyFileA("C:\\src\\big.bin", "C:\\dst\\big.bin", false));
  const std::string copied = TempRoot::ReadFile(dst + "/big.bin");
  EXPECT_EQ(copied.size(), big.size());
  EXPECT_TRUE(copied == big);  // not printed: 3 MB
  EXPECT_EQ(fs::last_write_time(dst + "/big.bin"), fs::last_write_time(src + "/big.bin"));
  EXPECT_EQ(Names(dst), std::vector<std::string>{"big.bin"});
}

// A copy's temporary is hidden while it is written (what a killed copier leaves is not shown among the
// person's files), and the file it becomes is not. Under Wine a name starting with a dot reads as hidden
// whatever its attributes, so there this holds before the mend too; on Windows it is the attribute.
TEST_F(Win32FilesTest, ACopysTemporaryIsHiddenWhileItIsWritten) {
  TempRoot::WriteFile(src + "/a.txt", std::string(200 << 10, 'a'));
  std::vector<::DWORD> seen;
  ASSERT_TRUE(CopyFileA("C:\\src\\a.txt", "C:\\dst\\a.txt", false, [&](std::string_view) {
    ::WIN32_FIND_DATAA found;
    ::HANDLE find = ::FindFirstFileA("C:\\dst\\.a.txt.*", &found);
    if (find == INVALID_HANDLE_VALUE) return;
    seen.push_back(found.dwFileAttributes);
    ::FindClose(find);
  }));
  ASSERT_FALSE(seen.empty()) << "no temporary seen while copying";
  for (::DWORD attributes : seen) EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << attributes;
  EXPECT_FALSE(::GetFileAttributesA("C:\\dst\\a.txt") & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(Names(dst), std::vector<std::string>{"a.txt"});
}

// The name of a folder's hold in a namespace ("Local" or "Global"), as every installer names it.
std::string LockName(const std::string& space, const std::string& folder) {
  ::HANDLE h = ::CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ::BY_HANDLE_FILE_INFORMATION info{};
  ::GetFileInformationByHandle(h, &info);
  ::CloseHandle(h);
  return space + "\\setup-folder-lock-" + Hex(info.dwVolumeSerialNumber, 8) + "-" +
         Hex(info.nFileIndexHigh, 8) + Hex(info.nFileIndexLow, 8);
}

std::string OwnerAndDacl(::HANDLE object) {
  ::PSECURITY_DESCRIPTOR descriptor = nullptr;
  const ::DWORD parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  if (::DWORD e =
          ::GetSecurityInfo(object, SE_KERNEL_OBJECT, parts, nullptr, nullptr, nullptr, nullptr, &descriptor))
    return "get " + std::to_string(e);
  char* text = nullptr;
  std::string result;
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, parts, &text,
                                                             nullptr)) {
    result = text;
    ::LocalFree(text);
  } else
    result = "convert " + std::to_string(::GetLastError());
  ::LocalFree(descriptor);
  return result;
}

// The hold is the administrators': they own it, and only they and SYSTEM may open it.
TEST_F(Win32FilesTest, AFolderLockIsTheAdministratorsAlone) {
  FolderLock lock;
  ASSERT_TRUE(lock.TryAcquire("C:\\src"));
  ::HANDLE held = ::OpenSemaphoreA(SYNCHRONIZE | READ_CONTROL, FALSE, LockName("Local", "C:\\src").c_str());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(OwnerAndDacl(held), "O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)");
  ::CloseHandle(held);
}

// A program of the session that made the hold's name first, and holds it, is no installer: the folder is
// not busy for it, and two installers still take turns (under the global namespace, where a standard
// user may create nothing).
TEST_F(Win32FilesTest, ALockNameTakenByAnotherOwnerIsNotBusy) {
  ::HANDLE squatter = ::CreateSemaphoreA(nullptr, 0, 1, LockName("Local", "C:\\src").c_str());
  ASSERT_NE(squatter, nullptr);
  ASSERT_NE(OwnerAndDacl(squatter).rfind("O:BA", 0), 0u) << "the stand-in must not be the administrators'";
  {
    FolderLock first, second;
    ASSERT_TRUE(first.TryAcquire("C:\\src")) << ::GetLastError();
    EXPECT_FALSE(second.TryAcquire("C:\\src"));
    EXPECT_EQ(::GetLastError(), static_cast<::DWORD>(ERROR_SHARING_VIOLATION));
    first.Release();
    EXPECT_TRUE(second.TryAcquire("C:\\src"));
  }
  ::CloseHandle(squatter);
}

}  // namespace
}  // namespace win
