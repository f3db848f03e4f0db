// Lines as the system breaks them, measured in characters ('W' three wide, to show a character wider
// than a whole line).
#include "ui/word_wrap.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

int Width(std::string_view s) {
  int w = 0;
  for (char c : s) w += c == 'W' ? 3 : 1;
  return w;
}

TEST(WrapText, BreaksAtLineEndsAndBetweenWordsAndInsideWordsWiderThanALine) {
  struct Case {
    const char* text;
    int limit;
    std::vector<std::string> lines;
  } cases[] = {
      // Line ends alone (no limit).
      {"a\r\nb\rc\nd", 0, {"a", "b", "c", "d"}},
      {"", 0, {""}},
      {"a\n", 0, {"a", ""}},
      {"a\r\n\r\nb", 0, {"a", "", "b"}},
      {"the quick brown fox", 0, {"the quick brown fox"}},
      // Between words: as many as fit; the spaces at a break vanish, the others stay.
      {"the quick brown fox", 10, {"the quick", "brown fox"}},
      {"the quick brown fox", 100, {"the quick brown fox"}},
      {"a   b", 1, {"a", "b"}},
      {"a  b cdef", 5, {"a  b", "cdef"}},
      {"  ab cd", 5, {"  ab", "cd"}},
      {"ab cd ", 5, {"ab cd"}},  // a trailing space makes no empty line
      {"one two\nthree four", 8, {"one two", "three", "four"}},
      {"abc def\n\nx", 3, {"abc", "def", "", "x"}},
      // Inside a word wider than a whole line; what is left of it starts the next line.
      {"abcdefghij xy", 5, {"abcde", "fghij", "xy"}},
      {"abcdefg xy", 5, {"abcde", "fg xy"}},
      {"C:\\Program Files\\Vantiro", 10, {"C:\\Program", "Files\\Vant", "iro"}},
      {"WW", 2, {"W", "W"}},  // at least one character a line
  };
  for (const Case& c : cases)
    EXPECT_EQ(WrapText(c.text, c.limit, Width), c.lines) << "\"" << c.text << "\" in " << c.limit;
}

// For a box that wraps only between words: a word wider than the limit gets line breaks of its own,
// after a separator in the latter half of the line when there is one; everything else stays as written.
TEST(BreakLongWords, BreaksOnlyWordsWiderThanTheLimit) {
  struct Case {
    const char* text;
    int limit;
    const char* broken;
  } cases[] = {
      {"the quick brown fox", 5, "the quick brown fox"},        // no word wider: the box wraps between them
      {"C:\\abcdefghijklmnop", 8, "C:\\abcde\nfghijklm\nnop"},  // the backslash is in the first half
      {"in C:\\Program\\abcdefghijkl.", 11, "in C:\\Program\\\nabcdefghijk\nl."},
      {"ab-cdefgh-ijk", 6, "ab-cde\nfgh-\nijk"},
      {"WWWW x", 4, "W\nW\nW\nW x"},  // a character wider than the limit still goes, one to a line
      {"one\r\rtwo abcdefgh\r\rthr", 4, "one\r\rtwo abcd\nefgh\r\rthr"},
      {"", 4, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(BreakLongWords(c.text, c.limit, Width), c.broken) << c.text;
}

}  // namespace
}  // namespace ui
