#include "win/temporary_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_root.h"
#include "win/com.h"
#include "win/files.h"

namespace win {
namespace {

namespace fs = std::filesystem;
using testing_support::TempRoot;

// No process has this number on either system (Linux stops far below it; Windows has not reached it).
constexpr unsigned long kNoSuchProcess = 2147483640;

// The host path of a folder of drive C.
std::string OnDriveC(const TempRoot& root, const char* name) {
  return (fs::path(root.drive_c()) / name).string();
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TemporaryNames, TheWriterIsReadBackFromEverySpellingAndNothingElse) {
  const TemporaryWriter self = CurrentWriter();
  ASSERT_NE(self.start, 0u) << "this process's start time cannot be read";
  auto round_trip = WriterOfSuffix(TemporarySuffix(self, 0x1234));
  ASSERT_TRUE(round_trip);
  EXPECT_EQ(round_trip->pid, self.pid);
  EXPECT_EQ(round_trip->start, self.start);

  struct Case {
    const char* suffix;
    bool parses;
    unsigned long pid;
    std::uint64_t start;
  } cases[] = {
      {".tmp-42-9001-00000000deadbeef", true, 42, 9001},
      {".tmp-42-00000000deadbeef", true, 42, 0},  // the older spellings: the number alone
      {".copy-42-00000000000000ff", true, 42, 0},
      {".save-42-1a2b3c", true, 42, 0},
      {".copy-42-9001-00000000deadbeef", false, 0, 0},  // only ".tmp-" has the start time
      {".tmp-0-9001-ff", false, 0, 0},
      {".tmp-42-0-ff", false, 0, 0},
      {".tmp-4294967296-ff", false, 0, 0},  // beyond any process number
      {".tmp-not-a-pid", false, 0, 0},
      {".tmp-42", false, 0, 0},
      {".tmp-42-9001-ff-1", false, 0, 0},
      {".tmp--42-ff", false, 0, 0},
      {".tmp-42-xyz", false, 0, 0},
      {".tmp-42-9001-", false, 0, 0},
      {".bak-42-ff", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    auto writer = WriterOfSuffix(c.suffix);
    ASSERT_EQ(writer.has_value(), c.parses) << c.suffix;
    if (!writer) continue;
    EXPECT_EQ(writer->pid, c.pid) << c.suffix;
    EXPECT_EQ(writer->start, c.start) << c.suffix;
  }
}

TEST(TemporaryNames, AWriterIsGoneWhenItsNumberIsFreeOrBelongsToALaterProcess) {
  const TemporaryWriter self = CurrentWriter();
  EXPECT_FALSE(WriterGone(self));
  EXPECT_FALSE(WriterGone({self.pid, 0}));  // an older spelling: the number alone decides
  EXPECT_TRUE(WriterGone({self.pid, self.start - 1}));
  EXPECT_TRUE(WriterGone({kNoSuchProcess, 0}));
  EXPECT_TRUE(WriterGone({kNoSuchProcess, self.start}));
}

// What a writer killed midway left beside the target, named after the target and a writer.
struct Leftovers {
  std::string reused_number, older_spelling_own_number, older_spelling_dead, running, unparsed, other_name;

  Leftovers(const std::string& folder, const std::string& name, const char* old_mark) {
    const TemporaryWriter self = CurrentWriter();
    // This process's number, but a writer that started earlier: the number was given out again.
    reused_number = "." + name + TemporarySuffix({self.pid, self.start - 1}, 0xdead);
    older_spelling_own_number = "." + name + old_mark + std::to_string(self.pid) + "-00000000000000aa";
    older_spelling_dead = "." + name + ".tmp-" + std::to_string(kNoSuchProcess) + "-00000000000000ff";
    running = "." + name + TemporarySuffix(self, 0xfeed);
    unparsed = "." + name + ".tmp-not-a-pid";
    other_name = ".other.bin" + TemporarySuffix({self.pid, self.start - 1}, 0xdead);
    for (const auto& leftover :
         {reused_number, older_spelling_own_number, older_spelling_dead, running, unparsed, other_name})
      TempRoot::WriteFile(folder + "/" + leftover, "half of a write");
  }
  // What the next write of the name keeps: a running writer's file, what does not parse, other names'.
  std::vector<std::string> Kept(const std::string& written) const {
    std::vector<std::string> kept = {running, unparsed, other_name, written};
    std::sort(kept.begin(), kept.end());
    return kept;
  }
};

TEST(TemporaryFilesSweep, ACopySweepsWhatAGoneWriterLeftEvenUnderItsReusedNumber) {
  TempRoot root;
  const std::string src = OnDriveC(root, "src"), dst = OnDriveC(root, "dst");
  TempRoot::WriteFile(src + "/a.txt", "new");
  TempRoot::WriteFile(dst + "/a.txt", "old");
  Leftovers leftovers(dst, "a.txt", ".copy-");

  ASSERT_TRUE(CopyFileA("C:\\src\\a.txt", "C:\\dst\\a.txt", false));
  EXPECT_EQ(TempRoot::ReadFile(dst + "/a.txt"), "new");
  EXPECT_EQ(Names(dst), leftovers.Kept("a.txt"));
}

TEST(TemporaryFilesSweep, AShortcutSaveSweepsWhatAKilledSaveLeft) {
  TempRoot root;
  const std::string links = OnDriveC(root, "links");
  fs::create_directories(links);
  Leftovers leftovers(links, "Vantiro.lnk", ".save-");

  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    IShellLinkA* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    EXPECT_EQ(link->SetPath("C:\\a.exe"), S_OK);
    EXPECT_EQ(file->Save(u"C:\\links\\Vantiro.lnk", true), S_OK);
    file->Release();
    link->Release();
  }
  CoUninitialize();
  EXPECT_EQ(Names(links), leftovers.Kept("Vantiro.lnk"));
}

}  // namespace
}  // namespace win
