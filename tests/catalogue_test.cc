// The catalogue's text read as hostile input, and the check of a file's bytes against its entry.
#include "setup/catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_catalogue.h"

namespace {

using testing_support::CatalogueLine;

// Sixty-four lower-case hex digits, the shape a line's digest field must have; only the shape
// matters here.
const std::string kDigest(64, 'a');

// Each text must either parse whole into exactly the listed number of entries, or be refused. No
// case is partly accepted.
TEST(Catalogue, ParsesOnlyWholeWellFormedTextWithinBounds) {
  // Six lines from CatalogueLine, each using the file's own name as its content.
  std::string six;
  for (const char* name :
       {"vantro.exe", "portslist.txt", "iplist.txt", "vnhelp.doc", "readme.txt", "uninst1.exe"})
    six += CatalogueLine(name, name);
  std::string many;
  // Seventeen distinct, well-formed lines, so only their count can make this text refused.
  for (int i = 0; i < 17; ++i) many += "f" + std::to_string(i) + " 1 " + kDigest + "\n";
  struct Case {
    const char* what;
    std::string text;
    std::size_t entries;  // 0: refused
  } cases[] = {
      {"one file", "vantro.exe 12 " + kDigest + "\n", 1},
      {"the six files", six, 6},
      {"an empty file", "readme.txt 0 " + kDigest + "\n", 1},
      {"the largest size that fits", "a 9999999999999999999 " + kDigest + "\n", 1},
      {"nothing", "", 0},
      {"no line end at the end", "vantro.exe 12 " + kDigest, 0},
      {"a CR before the line end", "vantro.exe 12 " + kDigest + "\r\n", 0},
      {"an empty line", "vantro.exe 12 " + kDigest + "\n\n", 0},
      {"upper-case digest", "vantro.exe 12 " + std::string(64, 'A') + "\n", 0},
      {"a digit short", "vantro.exe 12 " + kDigest.substr(1) + "\n", 0},
      {"a digit more", "vantro.exe 12 " + kDigest + "a\n", 0},
      {"a fourth field", "vantro.exe 12 " + kDigest + " x\n", 0},
      {"two spaces", "vantro.exe  12 " + kDigest + "\n", 0},
      {"no size", "vantro.exe " + kDigest + "\n", 0},
      {"a size with a sign", "vantro.exe +12 " + kDigest + "\n", 0},
      {"a size with a leading zero", "vantro.exe 012 " + kDigest + "\n", 0},
      {"a size of twenty digits", "vantro.exe 10000000000000000000 " + kDigest + "\n", 0},
      {"a size in hex", "vantro.exe 0x10 " + kDigest + "\n", 0},
      {"a path for a name", "..\\vantro.exe 12 " + kDigest + "\n", 0},
      {"a slash in the name", "bin/vantro.exe 12 " + kDigest + "\n", 0},
      {"a hidden name", ".vantro.exe 12 " + kDigest + "\n", 0},
      {"no name", " 12 " + kDigest + "\n", 0},
      {"a zero byte in the name", std::string("vantro\0.exe 12 ", 15) + kDigest + "\n", 0},
      {"a name of 65 characters", std::string(65, 'n') + " 12 " + kDigest + "\n", 0},
      {"one name twice", "vantro.exe 12 " + kDigest + "\nVANTRO.EXE 12 " + kDigest + "\n", 0},
      {"seventeen files", many, 0},
      {"more text than a catalogue holds", "a 1 " + kDigest + "\n" + std::string(5000, 'x') + "\n", 0},
  };
  for (const Case& c : cases) {
    // Starts with a left-over entry. entries.size() must equal the expected count either way, so a
    // refused text empties the vector and an accepted one replaces rather than appends.
    std::vector<setup::CatalogueEntry> entries{{"left over", 1, {}}};
    EXPECT_EQ(setup::ParseCatalogue(c.text, entries), c.entries != 0) << c.what;
    EXPECT_EQ(entries.size(), c.entries) << c.what << ": a refused text leaves no entries";
  }
}

// No text gives kUnchecked, which lets any size pass. Text that fails to parse gives kDamaged,
// which lets nothing pass. Parsed text gives kChecked, which passes only a listed name at its
// listed size.
TEST(Catalogue, BuiltInTextGivesTheProgramsState) {
  using State = setup::Catalogue::State;
  EXPECT_EQ(setup::Catalogue::FromText(std::nullopt).state(), State::kUnchecked);
  EXPECT_EQ(setup::Catalogue::FromText("nonsense").state(), State::kDamaged);
  const setup::Catalogue damaged = setup::Catalogue::FromText("nonsense");
  EXPECT_FALSE(damaged.SizeMatches("vantro.exe", 8)) << "a damaged catalogue lets nothing pass";
  // The content "program" is 7 bytes, so only size 7 matches.
  const setup::Catalogue checked = setup::Catalogue::FromText(CatalogueLine("vantro.exe", "program"));
  EXPECT_EQ(checked.state(), State::kChecked);
  EXPECT_TRUE(checked.SizeMatches("vantro.exe", 7));
  EXPECT_FALSE(checked.SizeMatches("vantro.exe", 8));
  EXPECT_FALSE(checked.SizeMatches("readme.txt", 7)) << "a file the product does not ship";
  EXPECT_TRUE(setup::Catalogue::FromText(std::nullopt).SizeMatches("anything", 1));
}

// 200000 bytes are fed in 65536-byte pieces: 3×65536 + 3392, four Add calls. The change at 123456
// falls in the second piece, so the check must carry across piece boundaries.
TEST(Catalogue, FileCheckPassesOnlyTheNamedBytes) {
  const std::string program(200000, 'p');
  const setup::Catalogue catalogue = setup::Catalogue::FromText(CatalogueLine("vantro.exe", program));
  std::string changed = program;
  changed[123456] = 'q';
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    bool passes;
  } cases[] = {
      {"the named bytes", "vantro.exe", program, true},
      {"one byte changed", "vantro.exe", changed, false},
      {"truncated", "vantro.exe", program.substr(0, program.size() - 1), false},
      {"one byte more", "vantro.exe", program + "p", false},
      {"a file the catalogue does not name", "readme.txt", program, false},
  };
  for (const Case& c : cases) {
    // Find for an unnamed file must yield a check that can never pass.
    setup::FileCheck check(catalogue.Find(c.name));
    for (std::size_t at = 0; at < c.bytes.size(); at += 65536)
      check.Add(std::string_view(c.bytes).substr(at, 65536));
    EXPECT_EQ(check.Passed(), c.passes) << c.what;
  }
}

TEST(Catalogue, TheMessageNamesEachFile) {
  EXPECT_EQ(setup::NotTheOneMessage({"vantro.exe"}),
            "The file vantro.exe in this folder is not the one this setup was made for: it may be damaged or "
            "changed. Download the product again.");
  // With several names, commas come before the last and "and" joins it, and the verbs and pronouns
  // turn plural.
  EXPECT_EQ(
      setup::NotTheOneMessage({"vantro.exe", "readme.txt", "iplist.txt"}),
      "The files vantro.exe, readme.txt and iplist.txt in this folder are not the ones this setup was made "
      "for: they may be damaged or changed. Download the product again.");
}

}  // namespace
