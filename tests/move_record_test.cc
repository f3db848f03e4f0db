// The record of moves is read as hostile input: the product folder may be writable by every user while
// the installer runs as administrator. A record that is not whole, exceeds its bounds, or names a
// target other than this run's own is trusted for nothing: the run goes exactly as with no record.
#include "setup/move_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "setup/Unit1.h"
#include "setup/unit2.h"
#include "support/installer_harness.h"
#include "win/hex.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InstallerHarness;
using testing_support::kCopyFailedText;
using testing_support::TempRoot;

const char kHeader[] = "setup moved files 3\r\n";
const char kInstallDir[] = "C:\\Program Files\\Vantiro";

std::string Line(const std::string& name, const std::string& target, const setup::FileFingerprint& print) {
  return name + "|" + target + "|" + std::to_string(print.size) + "|" + win::Hex(print.checksum, 16) + "\r\n";
}

TEST(MoveRecordText, ATargetHoldingTheSeparatorAsATrailByteReadsBack) {
  // "C:\ポ\vantro.exe" in code page 932: the second byte of "ポ" is '|'.
  const std::string target = "C:\\\x83\x7C\\vantro.exe";
  std::vector<setup::MovedFile> moves;
  ASSERT_TRUE(setup::ParseMoveRecord(kHeader + Line("vantro.exe", target, {12, 0xabcdef}), moves));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].name, "vantro.exe");
  EXPECT_EQ(moves[0].target, target);
  EXPECT_EQ(moves[0].fingerprint, (setup::FileFingerprint{12, 0xabcdef}));
}

TEST(MoveRecordText, AnythingButAWholeRecordWithinItsBoundsIsRefused) {
  const std::string good = Line("vantro.exe", "C:\\V\\vantro.exe", {1, 2});
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += Line("f" + std::to_string(i), "C:\\V\\f", {1, 2});
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"no header", good},
      {"the previous format", "setup moved files 2\r\n" + good},
      {"cut short in its last line", kHeader + good.substr(0, good.size() - 2)},
      {"a line of three fields", std::string(kHeader) + "vantro.exe|C:\\V\\vantro.exe|1\r\n"},
      {"no name", kHeader + Line("", "C:\\V\\vantro.exe", {1, 2})},
      {"no target", std::string(kHeader) + "vantro.exe||1|2\r\n"},
      {"a NUL in the target", kHeader + Line("vantro.exe", std::string("C:\\V\0\\x", 7), {1, 2})},
      {"a size that is no number", std::string(kHeader) + "vantro.exe|C:\\V\\vantro.exe|1e3|2\r\n"},
      {"a checksum wider than 64 bits", std::string(kHeader) + "vantro.exe|C:\\x|1|10000000000000000\r\n"},
      {"the same file twice", kHeader + good + good},
      {"more moves than files shipped", kHeader + nine},
      {"a line longer than any path", kHeader + Line("vantro.exe", "C:\\" + std::string(2100, 'v'), {1, 2})},
      {"more bytes than a record holds", kHeader + good + std::string(1 << 20, '\n')},
  };
  for (const auto& c : cases) {
    std::vector<setup::MovedFile> moves;
    EXPECT_FALSE(setup::ParseMoveRecord(c.text, moves)) << c.name;
  }
  std::vector<setup::MovedFile> moves;
  EXPECT_TRUE(setup::ParseMoveRecord(kHeader + good, moves));
}

// The hostile records: each would let the run take a main program the product folder lacks as
// installed, or keep an old file, if it were believed.
struct Hostile {
  const char* name;
  std::string (*text)(const setup::FileFingerprint& planted, const setup::FileFingerprint& installed);
};
const char kPlanted[] = "C:\\Temp\\Planted\\vantro.exe";  // a file the record's writer chose
const Hostile kHostile[] = {
    {"a target outside the installation",
     [](const setup::FileFingerprint& planted, const setup::FileFingerprint&) {
       return kHeader + Line("vantro.exe", kPlanted, planted);
     }},
    {"one own move beside a foreign one",
     [](const setup::FileFingerprint& planted, const setup::FileFingerprint& installed) {
       return kHeader + Line("vantro.exe", std::string(kInstallDir) + "\\vantro.exe", installed) +
              Line("readme.txt", kPlanted, planted);
     }},
    {"a name that is not shipped",
     [](const setup::FileFingerprint&, const setup::FileFingerprint& installed) {
       return kHeader + Line("vantro.exe", std::string(kInstallDir) + "\\vantro.exe", installed) +
              Line("..\\vantro.exe", std::string(kInstallDir) + "\\vantro.exe", installed);
     }},
    {"a target on another machine",
     [](const setup::FileFingerprint&, const setup::FileFingerprint& installed) {
       return kHeader +
              Line("vantro.exe", "\\\\127.0.0.1\\c$\\Program Files\\Vantiro\\vantro.exe", installed);
     }},
    {"an own move past the bounds",
     [](const setup::FileFingerprint&, const setup::FileFingerprint& installed) {
       return kHeader + Line("vantro.exe", std::string(kInstallDir) + "\\vantro.exe", installed) +
              std::string(64 << 10, '#');
     }},
};

void PlantOldInstallation(InstallerHarness& h, setup::FileFingerprint& planted,
                          setup::FileFingerprint& installed) {
  TempRoot::WriteFile(h.Host(kPlanted), "whatever the writer chose");
  TempRoot::WriteFile(h.Host(kInstallDir) + "/vantro.exe", "the previous version");
  TempRoot::WriteFile(h.Host(kInstallDir) + "/readme.txt", "the previous notes");
  ASSERT_TRUE(setup::FingerprintOf(kPlanted, planted));
  ASSERT_TRUE(setup::FingerprintOf(std::string(kInstallDir) + "\\vantro.exe", installed));
}

// With the main program missing from the product folder: the copy-failure message, as with no record,
// and nothing changed (the record included).
TEST(HostileMoveRecord, ChangesNothingWhenTheMainProgramIsMissing) {
  for (const Hostile& c : kHostile) {
    SCOPED_TRACE(c.name);
    InstallerHarness h;
    setup::FileFingerprint planted, installed;
    PlantOldInstallation(h, planted, installed);
    fs::remove(h.source + "/vantro.exe");
    const std::string record = c.text(planted, installed);
    TempRoot::WriteFile(h.source + "/" + setup::kMoveRecordName, record);
    h.InstallSkippingSignUp(kInstallDir);
    h.AnswerBoxesThenExit();
    ASSERT_EQ(h.Run(), 0);
    EXPECT_TRUE(setup::InstallFailed);
    ASSERT_EQ(h.boxes.size(), 1u);
    EXPECT_EQ(h.boxes[0].text, kCopyFailedText);
    EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + setup::kMoveRecordName), record);
    EXPECT_EQ(TempRoot::ReadFile(h.Host(kPlanted)), "whatever the writer chose");
    EXPECT_EQ(TempRoot::ReadFile(h.Host(kInstallDir) + "/vantro.exe"), "the previous version");
    EXPECT_EQ(TempRoot::ReadFile(h.Host(kInstallDir) + "/readme.txt"), "the previous notes");
    for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
      if (name != "vantro.exe") {
        EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name;
      }
    }
    fs::remove_all(h.Host("C:\\Temp\\Planted"));
  }
}

// With the product whole but for its release notes: the installation a product without them gets (the
// old notes go), the planted file untouched, and the finished move's record gone.
TEST(HostileMoveRecord, ChangesNothingInAnInstallation) {
  for (const Hostile& c : kHostile) {
    SCOPED_TRACE(c.name);
    InstallerHarness h;
    setup::FileFingerprint planted, installed;
    PlantOldInstallation(h, planted, installed);
    fs::remove(h.source + "/readme.txt");
    TempRoot::WriteFile(h.source + "/" + setup::kMoveRecordName, c.text(planted, installed));
    h.InstallSkippingSignUp(kInstallDir);
    h.AnswerBoxesThenExit();
    ASSERT_EQ(h.Run(), 0);
    EXPECT_FALSE(setup::InstallFailed);
    EXPECT_TRUE(h.boxes.empty());
    EXPECT_EQ(TempRoot::ReadFile(h.Host(kPlanted)), "whatever the writer chose");
    EXPECT_EQ(TempRoot::ReadFile(h.Host(kInstallDir) + "/vantro.exe"), "#!/bin/sh\n# the product\n");
    EXPECT_FALSE(TempRoot::Exists(h.Host(kInstallDir) + "/readme.txt"));
    for (const auto& [name, content] : InstallerHarness::ProductFiles())
      EXPECT_FALSE(TempRoot::Exists(h.source + "/" + name)) << name;
    EXPECT_FALSE(TempRoot::Exists(h.source + "/" + setup::kMoveRecordName));
    fs::remove_all(h.Host("C:\\Temp\\Planted"));
  }
}

// A step after the move that raises an error (here the last one of the move itself, as a shell-link
// object that cannot be made would): the move is over, and its record goes with it.
TEST(MoveRecordLifetime, AnErrorAfterTheMoveLeavesNoRecord) {
  InstallerHarness h;
  h.InstallSkippingSignUp(kInstallDir);
  setup::InstallStepForTests = [](const char* step) {
    if (std::string(step) == "shortcuts made") throw std::runtime_error("no shell link object");
  };
  h.AnswerBox();
  h.backend.Then([] { ui::HeadlessBackend::CloseBox(setup::Form1); });
  testing::internal::CaptureStderr();
  h.Run();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].text, "no shell link object.");
  for (const auto& [name, content] : InstallerHarness::ProductFiles())
    EXPECT_FALSE(TempRoot::Exists(h.source + "/" + name)) << name;
  EXPECT_FALSE(TempRoot::Exists(h.source + "/" + setup::kMoveRecordName));
}

}  // namespace
