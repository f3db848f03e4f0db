#include "win/codepage.h"

#include <gtest/gtest.h>

namespace win {
namespace {

TEST(CodePage, ConvertsBetweenWindows1252AndUtf8) {
  struct Case {
    std::string ansi;
    std::string utf8;
  } cases[] = {
      {"", ""},
      {"Vantiro setup", "Vantiro setup"},
      {"Caf\xE9", "Caf\xC3\xA9"},                    // é
      {"\x80 5", "\xE2\x82\xAC 5"},                  // € sits where Latin-1 has a control character
      {"\x8A\x9C\xFF", "\xC5\xA0\xC5\x93\xC3\xBF"},  // Š œ ÿ
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8) << c.ansi;
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
  }
}

TEST(CodePage, WhatTheCodePageLacksBecomesQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string ansi;
  } cases[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt"},  // two CJK characters
      {"Erd\xC5\x91s", "Erd?s"},                   // ő
      {"\xF0\x9F\x98\x80!", "?!"},                 // a character outside the BMP
      {"bad \xC3 end", "bad ? end"},               // a lead byte without its continuation
      {"\xFF\xFE", "??"},                          // bytes that never start a character
      {"cut \xE2\x82", "cut ?"},                   // a character cut short at the end
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
}

// A '?' the person typed and one that stands for a character the code page lacks look the same; the
// conversion says which it made.
TEST(CodePage, ConversionsSayWhetherACharacterWasLost) {
  struct Case {
    std::string utf8;
    bool lost;
  } cases[] = {
      {"", false},
      {"C:\\What?", false},
      {"Caf\xC3\xA9 \xE2\x82\xAC", false},  // é €
      {"\xE6\x97\xA5", true},               // a CJK character
      {"\xF0\x9F\x98\x80", true},           // outside the BMP
      {"bad \xC3 end", true},               // malformed
  };
  for (const auto& c : cases) {
    bool lost = !c.lost;
    Utf8ToAnsi(c.utf8, &lost);
    EXPECT_EQ(lost, c.lost) << c.utf8;
    lost = !c.lost;
    WideCharToMultiByte(CP_ACP, MultiByteToWideChar(CP_UTF8, c.utf8), &lost);
    EXPECT_EQ(lost, c.lost) << c.utf8;
  }
  bool lost = true;
  WideCharToMultiByte(CP_UTF8, u"\u65e5", &lost);
  EXPECT_FALSE(lost) << "UTF-8 lacks nothing";
  lost = false;
  WideCharToMultiByte(CP_ACP, std::u16string(1, char16_t{0xD800}), &lost);
  EXPECT_TRUE(lost) << "a lone surrogate";
}

TEST(CodePage, WideCharactersRoundTrip) {
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, "C:\\Caf\xE9\\\x80"), u"C:\\Caf\u00e9\\\u20ac");
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, "\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, u"Caf\u00e9 \u20ac \u65e5"), "Caf\xE9 \x80 ?");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, std::u16string(1, char16_t{0xD800})), "?");  // a lone surrogate
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, ""), u"");
}

}  // namespace
}  // namespace win
