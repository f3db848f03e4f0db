/*
 * Tests the Windows file layer against a host folder that stands for drive C: each test writes
 * host files under it with std::filesystem or TempRoot, calls the Windows-named functions with
 * "C:\..." paths, and checks the host files and GetLastError afterwards. The fixture makes fresh
 * src and dst folders for every test. Names lists a host folder as it really is, so a test can
 * assert that a copy or replacement left no temporary file beside its target. GetLastError is read
 * right after the failing call it explains.
 */
#include "win/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/temp_root.h"
#include "win/paths.h"

namespace win {
namespace {

namespace fs = std::filesystem;
using testing_support::TempRoot;

// Each test gets its own TempRoot, so files written by one test never reach another.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // canonical gives an absolute path with no links or dots, so host paths built from c_,
    // including symbolic link targets, name the same files the layer reaches through "C:\".
    c_ = fs::canonical(root_.drive_c()).string();
    // Only src and dst exist; "missing" and "nowhere" stay absent so the path-not-found cases
    // hold.
    fs::create_directories(c_ + "/src");
    fs::create_directories(c_ + "/dst");
  }

  // Names in a host folder, sorted: what a user listing it would see, temporary files included.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // directory_iterator has no set order; sorting lets tests compare against a literal vector.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempRoot root_;
  std::string c_;
};

// A copy between two held folders is a copy as CopyFileA makes it: the bytes whole at the target, each
// handed to `seen` once, the source kept, nothing else left in the target folder; a delete in a held
// folder removes that one file.
TEST_F(FilesTest, HeldFoldersCopyAndDeleteInsideThem) {
  // 200003 bytes ending in "end", so a copy that stopped early or dropped its last piece shows in
  // the tail.
  TempRoot::WriteFile(c_ + "/src/a.bin", std::string(200000, 'x') + "end");
  // The target already exists, so the copy has to replace it.
  TempRoot::WriteFile(c_ + "/dst/a.bin", "older");
  TempRoot::WriteFile(c_ + "/dst/old.doc", "old");
  HeldFolder from, to;
  // src is held unchecked and dst checked; dst is owned by this process's user, which the checked
  // Open accepts.
  ASSERT_TRUE(from.Open("C:\\src", false));
  ASSERT_TRUE(to.Open("C:\\dst", true));
  std::string seen;
  // No accept is passed, so the default empty function applies and the copy replaces the target
  // without asking.
  ASSERT_TRUE(CopyFileBetween(from, "a.bin", to, "a.bin", [&](std::string_view piece) { seen += piece; }));
  EXPECT_EQ(seen, std::string(200000, 'x') + "end");
  EXPECT_EQ(TempRoot::ReadFile(c_ + "/dst/a.bin"), seen);
  EXPECT_EQ(TempRoot::ReadFile(c_ + "/src/a.bin"), seen);
  ASSERT_TRUE(to.DeleteFileIn("old.doc"));
  // One entry only: old.doc is gone and the copy left no temporary behind.
  EXPECT_EQ(Names(c_ + "/dst"), std::vector<std::string>{"a.bin"});
  EXPECT_FALSE(to.DeleteFileIn("old.doc"));
  // The very file, through both folders held on it, is never copied onto itself.
  HeldFolder same;
  ASSERT_TRUE(same.Open("C:\\src", true));
  // from and same are two holds on one folder, so source and target are one file; the identity
  // check refuses it as CopyFileA refuses a copy onto itself.
  EXPECT_FALSE(CopyFileBetween(from, "a.bin", same, "a.bin", [](std::string_view) {}));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(TempRoot::ReadFile(c_ + "/src/a.bin"), seen);
  HeldFolder missing;
  EXPECT_FALSE(missing.Open("C:\\none", true));
}

TEST_F(FilesTest, CreateDirectoryMakesOneLevel) {
  EXPECT_TRUE(CreateDirectoryA("C:\\dst\\New", nullptr));
  EXPECT_TRUE(fs::is_directory(c_ + "/dst/New"));

  struct Case {
    std::string path;
    DWORD error;
  } failures[] = {
      {"C:\\dst\\new", ERROR_ALREADY_EXISTS},  // exists, in another case
      {"C:\\", ERROR_ALREADY_EXISTS},         {"C:\\missing\\child", ERROR_PATH_NOT_FOUND},
      {"Q:\\x", ERROR_PATH_NOT_FOUND},        {"C:\\a?b", ERROR_INVALID_NAME},
  };
  for (const auto& c : failures) {
    EXPECT_FALSE(CreateDirectoryA(c.path, nullptr)) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  // The failed "C:\missing\child" made no parent on the way: one level per call.
  EXPECT_FALSE(fs::exists(c_ + "/missing"));
}

// A protected folder is made and refused as any other (its rights are each system's: see the
// installation's tests).
TEST_F(FilesTest, CreateProtectedDirectoryMakesOneLevel) {
  EXPECT_TRUE(CreateProtectedDirectoryA("C:\\dst\\New"));
  EXPECT_TRUE(fs::is_directory(c_ + "/dst/New"));
  // A protected folder can itself take a protected child.
  EXPECT_TRUE(CreateProtectedDirectoryA("C:\\dst\\New\\Inner"));
  struct Case {
    std::string path;
    DWORD error;
  } failures[] = {
      {"C:\\dst\\new", ERROR_ALREADY_EXISTS},
      {"C:\\missing\\child", ERROR_PATH_NOT_FOUND},
      {"Q:\\x", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : failures) {
    EXPECT_FALSE(CreateProtectedDirectoryA(c.path)) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_FALSE(fs::exists(c_ + "/missing"));
}

TEST_F(FilesTest, DeleteFileRemovesFilesOnly) {
  root_.WriteFile(c_ + "/src/a.txt", "a");
  // Names match regardless of case: the upper-case spelling finds the lower-case host file.
  EXPECT_TRUE(DeleteFileA("C:\\SRC\\A.TXT"));
  EXPECT_FALSE(fs::exists(c_ + "/src/a.txt"));

  EXPECT_FALSE(DeleteFileA("C:\\src\\a.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A missing parent gives ERROR_PATH_NOT_FOUND, not ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(DeleteFileA("C:\\nowhere\\a.txt"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // A directory is refused with ERROR_ACCESS_DENIED and left in place.
  EXPECT_FALSE(DeleteFileA("C:\\dst"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(fs::is_directory(c_ + "/dst"));
}

TEST_F(FilesTest, CopyReplacesTheTarget) {
  root_.WriteFile(c_ + "/src/run.exe", "new program");
  root_.WriteFile(c_ + "/dst/run.exe", "old");
  // The target in another case replaces the existing run.exe instead of making a second file
  // beside it.
  EXPECT_TRUE(CopyFileA("C:\\src\\run.exe", "C:\\DST\\Run.exe", false));
  EXPECT_EQ(root_.ReadFile(c_ + "/dst/run.exe"), "new program");
  EXPECT_EQ(root_.ReadFile(c_ + "/src/run.exe"), "new program");
  EXPECT_EQ(Names(c_ + "/dst"), std::vector<std::string>{"run.exe"});

  // A large file takes the same way.
  std::string big(3 << 20, 'x');
  // Every 4096th byte holds its block's index (byte 8192 is 2), so a block copied twice or out of
  // place differs from the source.
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
  root_.WriteFile(c_ + "/src/big.bin", big);
  EXPECT_TRUE(CopyFileA("C:\\src\\big.bin", "C:\\dst\\big.bin", false));
  EXPECT_EQ(root_.ReadFile(c_ + "/dst/big.bin"), big);
}

TEST_F(FilesTest, CopyFailuresLeaveTheTargetAlone) {
  root_.WriteFile(c_ + "/src/a.txt", "a");
  root_.WriteFile(c_ + "/dst/a.txt", "old");
  struct Case {
    std::string from, to;
    bool fail_if_exists;
    DWORD error;
  } cases[] = {
      {"C:\\src\\a.txt", "C:\\dst\\a.txt", true, ERROR_FILE_EXISTS},
      {"C:\\src\\missing.txt", "C:\\dst\\a.txt", false, ERROR_FILE_NOT_FOUND},
      {"C:\\nowhere\\a.txt", "C:\\dst\\a.txt", false, ERROR_PATH_NOT_FOUND},
      {"C:\\src\\a.txt", "C:\\nowhere\\a.txt", false, ERROR_PATH_NOT_FOUND},
      {"C:\\src", "C:\\dst\\a.txt", false, ERROR_ACCESS_DENIED},
      {"C:\\src\\a.txt", "C:\\dst", false, ERROR_ACCESS_DENIED},
  };
  // After every failure the target still reads "old" and no temporary is left in dst.
  for (const auto& c : cases) {
    EXPECT_FALSE(CopyFileA(c.from, c.to, c.fail_if_exists)) << c.from << " -> " << c.to;
    EXPECT_EQ(GetLastError(), c.error) << c.from << " -> " << c.to;
    EXPECT_EQ(root_.ReadFile(c_ + "/dst/a.txt"), "old");
    EXPECT_EQ(Names(c_ + "/dst"), std::vector<std::string>{"a.txt"});
  }
  // fail_if_exists only refuses an existing target; with a free name it copies.
  EXPECT_TRUE(CopyFileA("C:\\src\\a.txt", "C:\\dst\\b.txt", true));
  EXPECT_EQ(root_.ReadFile(c_ + "/dst/b.txt"), "a");
}

// A copy onto the very same file fails, under any of the names Windows gives it, and keeps it whole.
TEST_F(FilesTest, CopyOntoItselfNeverTruncates) {
  root_.WriteFile(c_ + "/src/a.txt", "precious");
  // A hard link: a second name of the same file, which only identity can reveal.
  fs::create_hard_link(c_ + "/src/a.txt", c_ + "/src/hard.txt");
  for (const char* target :
       {"C:\\src\\a.txt", "c:/SRC/A.TXT", "C:\\src\\..\\src\\a.txt", "C:\\src\\hard.txt"}) {
    // Exact name, slashes in another case, a ".." detour and the hard link all reach one file.
    EXPECT_FALSE(CopyFileA("C:\\src\\a.txt", target, false)) << target;
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << target;
    EXPECT_EQ(root_.ReadFile(c_ + "/src/a.txt"), "precious") << target;
  }
  // Both names remain and no temporary was left in src.
  EXPECT_EQ(Names(c_ + "/src"), (std::vector<std::string>{"a.txt", "hard.txt"}));
}

TEST_F(FilesTest, CopyOntoItselfThroughASymbolicLinkNeverTruncates) {
  root_.WriteFile(c_ + "/src/a.txt", "precious");
  fs::create_symlink(c_ + "/src/a.txt", c_ + "/dst/soft.txt");
  EXPECT_FALSE(CopyFileA("C:\\src\\a.txt", "C:\\dst\\soft.txt", false));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(root_.ReadFile(c_ + "/src/a.txt"), "precious");
  EXPECT_EQ(Names(c_ + "/src"), std::vector<std::string>{"a.txt"});
}

TEST_F(FilesTest, CopyReplacesALinkAtTheTargetInsteadOfWritingThroughIt) {
  root_.WriteFile(c_ + "/src/a.txt", "new");
  root_.WriteFile(c_ + "/elsewhere.txt", "keep me");
  // A relative link from dst/a.txt to c_/elsewhere.txt.
  fs::create_symlink("../elsewhere.txt", c_ + "/dst/a.txt");
  EXPECT_TRUE(CopyFileA("C:\\src\\a.txt", "C:\\dst\\a.txt", false));
  // The link itself was renamed over, so dst/a.txt is now a plain file and elsewhere.txt keeps its
  // bytes.
  EXPECT_FALSE(fs::is_symlink(c_ + "/dst/a.txt"));
  EXPECT_EQ(root_.ReadFile(c_ + "/dst/a.txt"), "new");
  EXPECT_EQ(root_.ReadFile(c_ + "/elsewhere.txt"), "keep me");
}

// One holder at a time; a released hold is free again; folders that cannot be held say why.
TEST_F(FilesTest, FolderLockHasOneHolder) {
  FolderLock mine;
  // A trailing backslash and, below, "c:\SRC" name the same folder, so the second hold is refused.
  ASSERT_TRUE(mine.TryAcquire("C:\\src\\"));
  FolderLock again;
  EXPECT_FALSE(again.TryAcquire("c:\\SRC")) << "the same folder however spelled";
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // again takes dst here, so at the next TryAcquire it lets dst go before taking src.
  EXPECT_TRUE(again.TryAcquire("C:\\dst")) << "another folder is free";
  mine.Release();
  EXPECT_TRUE(again.TryAcquire("C:\\src"));
  again.Release();

  struct Case {
    std::string folder;
    DWORD error;
  } failures[] = {{"C:\\missing", ERROR_FILE_NOT_FOUND},
                  {"C:\\missing\\deeper", ERROR_PATH_NOT_FOUND},
                  {"Q:\\", ERROR_PATH_NOT_FOUND}};
  for (const auto& c : failures) {
    FolderLock lock;
    EXPECT_FALSE(lock.TryAcquire(c.folder)) << c.folder;
    EXPECT_EQ(GetLastError(), c.error) << c.folder;
    EXPECT_FALSE(lock.Held());
  }
  EXPECT_EQ(Names(c_ + "/src"), std::vector<std::string>{}) << "nothing is written into the folder";
}

TEST_F(FilesTest, MoveNeverReplaces) {
  root_.WriteFile(c_ + "/src/a.txt", "a");
  root_.WriteFile(c_ + "/dst/taken.txt", "taken");
  // The existing name is matched regardless of case, so "TAKEN.txt" counts as taken.
  EXPECT_FALSE(MoveFileA("C:\\src\\a.txt", "C:\\dst\\TAKEN.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(root_.ReadFile(c_ + "/dst/taken.txt"), "taken");
  EXPECT_EQ(root_.ReadFile(c_ + "/src/a.txt"), "a");

  EXPECT_FALSE(MoveFileA("C:\\src\\missing.txt", "C:\\dst\\b.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(MoveFileA("C:\\src\\a.txt", "C:\\nowhere\\b.txt"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  EXPECT_TRUE(MoveFileA("C:\\src\\a.txt", "C:\\dst\\b.txt"));
  EXPECT_FALSE(fs::exists(c_ + "/src/a.txt"));
  EXPECT_EQ(root_.ReadFile(c_ + "/dst/b.txt"), "a");
}

TEST_F(FilesTest, WindowsDirectoryAndAttributes) {
  char buffer[255] = "untouched";
  // 10 is the length of "C:\windows" without the zero.
  EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), 10u);
  EXPECT_STREQ(buffer, "C:\\windows");
  EXPECT_EQ(WindowsDirectory(), "C:\\windows");
  char small[5] = "abcd";
  // 11 is that length plus the zero; a 5-byte buffer is too small, so nothing is written.
  EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), 11u);  // what it needs, with the zero
  EXPECT_STREQ(small, "abcd");
  EXPECT_EQ(GetFileAttributesA(WindowsDirectory()), FILE_ATTRIBUTE_DIRECTORY);
  // The Windows folder of the root holds NOTEPAD.EXE as a plain file.
  EXPECT_EQ(GetFileAttributesA(WindowsDirectory() + "\\NOTEPAD.EXE"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesA("C:\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // "system32\.." resolves back to the Windows folder, spelled in another case.
  EXPECT_TRUE(SameFile("C:\\WINDOWS", "c:/windows/system32/.."));
  EXPECT_FALSE(SameFile("C:\\windows", "C:\\users"));
  EXPECT_FALSE(SameFile("C:\\windows", "C:\\missing"));
}

TEST_F(FilesTest, ListDirectoryGivesNamesInTheCodePage) {
  // The name is Windows-1252 (byte 0xE9), written through the layer, so the listing must give back
  // the same byte.
  ASSERT_TRUE(ReplaceFileContents("C:\\src\\Caf\xE9.txt", "x"));
  ASSERT_TRUE(CreateDirectoryA("C:\\src\\Sub", nullptr));
  std::vector<FindData> entries;
  ASSERT_TRUE(ListDirectory("c:\\SRC", entries));
  // ListDirectory gives entries unsorted; sorting by name fixes their order for the checks.
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "Caf\xE9.txt");
  EXPECT_EQ(entries[0].attributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(entries[1].name, "Sub");
  EXPECT_EQ(entries[1].attributes, FILE_ATTRIBUTE_DIRECTORY);

  // A file in place of a folder gives ERROR_DIRECTORY.
  EXPECT_FALSE(ListDirectory("C:\\src\\Caf\xE9.txt", entries));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(ListDirectory("C:\\src\\missing", entries));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A copy that hands its bytes over as it reads them: every byte once, in order, when it succeeds (a file
// of many buffers and a partial one), nothing when the source cannot be read.
TEST_F(FilesTest, CopyHandsOverEveryByteItCopies) {
  // 3157573 bytes with markers every 4093 bytes: the size is no multiple of a power-of-two buffer,
  // so the last piece is partial.
  std::string big((3 << 20) + 12345, 'x');
  for (std::size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>(i / 4093);
  root_.WriteFile(c_ + "/src/big.bin", big);
  root_.WriteFile(c_ + "/dst/big.bin", "old");
  std::string seen;
  ASSERT_TRUE(CopyFileA("C:\\src\\big.bin", "C:\\dst\\big.bin", false,
                        [&](std::string_view piece) { seen += piece; }));
  EXPECT_TRUE(seen == big) << seen.size() << " bytes seen of " << big.size();  // not printed: 3 MB
  EXPECT_TRUE(root_.ReadFile(c_ + "/dst/big.bin") == big);
  EXPECT_EQ(Names(c_ + "/dst"), std::vector<std::string>{"big.bin"});

  root_.WriteFile(c_ + "/src/empty.bin", "");
  seen = "untouched";
  ASSERT_TRUE(CopyFileA("C:\\src\\empty.bin", "C:\\dst\\empty.bin", false,
                        [&](std::string_view piece) { seen += piece; }));
  // An empty file hands over no bytes: seen is left as it was.
  EXPECT_EQ(seen, "untouched");
  EXPECT_FALSE(CopyFileA("C:\\src\\absent.bin", "C:\\dst\\absent.bin", false,
                         [](std::string_view) { ADD_FAILURE(); }));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A copy whose bytes are refused once they were all seen replaces nothing and leaves no temporary; one
// accepted takes the target's name. The size is read without reading the file.
TEST_F(FilesTest, CopyTakesTheTargetsNameOnlyWhenAccepted) {
  const std::string bytes((1 << 20) + 7, 'b');
  root_.WriteFile(c_ + "/src/f.bin", bytes);
  root_.WriteFile(c_ + "/dst/f.bin", "earlier");
  // Refused runs first, so the accepted run still finds "earlier" at the target to replace.
  for (bool accepted : {false, true}) {
    SCOPED_TRACE(accepted ? "accepted" : "refused");
    std::size_t seen = 0, seen_when_asked = 0;
    const bool copied = CopyFileA(
        "C:\\src\\f.bin", "C:\\dst\\f.bin", false, [&](std::string_view piece) { seen += piece.size(); },
        [&] {
          // Recording seen at the moment accept is called shows accept comes after every byte was
          // seen.
          seen_when_asked = seen;
          return accepted;
        });
    EXPECT_EQ(copied, accepted);
    if (!accepted) {
      EXPECT_EQ(GetLastError(), ERROR_DATA_CHECKSUM_ERROR);
    }
    EXPECT_EQ(seen_when_asked, bytes.size()) << "asked after every byte was seen";
    EXPECT_TRUE(root_.ReadFile(c_ + "/dst/f.bin") == (accepted ? bytes : "earlier"));
    EXPECT_EQ(Names(c_ + "/dst"), std::vector<std::string>{"f.bin"});
    EXPECT_EQ(root_.ReadFile(c_ + "/src/f.bin").size(), bytes.size()) << "the source stays";
  }
  std::uint64_t size = 0;
  ASSERT_TRUE(FileSize("C:\\src\\f.bin", size));
  EXPECT_EQ(size, bytes.size());
  EXPECT_FALSE(FileSize("C:\\src\\absent.bin", size));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A directory has no file size; the header gives ERROR_ACCESS_DENIED for it.
  EXPECT_FALSE(FileSize("C:\\src", size));
}

// A small file read whole, and one over the limit refused after reading no more than the limit allows.
TEST_F(FilesTest, ReadFileUpToStopsAtItsLimit) {
  root_.WriteFile(c_ + "/src/small.txt", "twelve bytes");
  std::string bytes = "stale";
  // A limit equal to the file's 12 bytes is allowed: only more than the limit is refused.
  ASSERT_TRUE(ReadFileUpTo("C:\\src\\small.txt", 12, bytes));
  EXPECT_EQ(bytes, "twelve bytes");
  EXPECT_FALSE(ReadFileUpTo("C:\\src\\small.txt", 11, bytes));
  EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
  // The refused read stopped near the limit; what bytes then holds is unspecified beyond its size.
  EXPECT_LE(bytes.size(), 12u);
  EXPECT_FALSE(ReadFileUpTo("C:\\src\\absent.txt", 100, bytes));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(ReadFileUpTo("C:\\src", 100, bytes));
}

// A whole file is replaced in one step and read back in pieces, in order, whatever its size; a write
// that cannot happen leaves what was there and no temporary.
TEST_F(FilesTest, ReplaceFileContentsInOneStepAndReadItBackInPieces) {
  // 204807 bytes: at 64 KB at most per piece that needs at least four pieces, the last of at least
  // 8199 bytes.
  std::string big((200 << 10) + 7, 'x');
  for (std::size_t i = 0; i < big.size(); i += 1021) big[i] = static_cast<char>('a' + i % 26);
  root_.WriteFile(c_ + "/dst/record.txt", "old");
  ASSERT_TRUE(ReplaceFileContents("C:\\dst\\record.txt", big));
  std::string read;
  std::size_t pieces = 0;
  // The upper-case folder name reaches the file written through "dst".
  ASSERT_TRUE(ReadFileInPieces("C:\\DST\\record.txt", [&](std::string_view piece) {
    EXPECT_LE(piece.size(), std::size_t{64} << 10);
    read += piece;
    ++pieces;
  }));
  EXPECT_EQ(read, big);
  EXPECT_GT(pieces, 1u);
  EXPECT_EQ(Names(c_ + "/dst"), std::vector<std::string>{"record.txt"});

  fs::create_directories(c_ + "/dst/folder");
  struct Case {
    const char* path;
    DWORD error;
  } failures[] = {
      {"C:\\missing\\record.txt", ERROR_PATH_NOT_FOUND},
      {"C:\\dst\\folder", ERROR_ACCESS_DENIED},
  };
  for (const Case& c : failures) {
    EXPECT_FALSE(ReplaceFileContents(c.path, "new")) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  // The failed writes left no temporary in dst and put nothing inside the folder.
  EXPECT_EQ(Names(c_ + "/dst"), (std::vector<std::string>{"folder", "record.txt"}));
  EXPECT_TRUE(Names(c_ + "/dst/folder").empty());
  EXPECT_FALSE(ReadFileInPieces("C:\\dst\\absent.txt", [](std::string_view) { ADD_FAILURE(); }));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace win
