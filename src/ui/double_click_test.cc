/*
 * Checks IsSecondClick against the time limit, against the rectangle centred on the first press,
 * against a stamp that wraps past zero, and with limits passed in by the caller rather than fixed.
 */
#include "ui/double_click.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(DoubleClick, SecondPressWithinTheTimeAndTheRectangle) {
  // The check doubles the distance before comparing, so a rectangle 4 wide lets the second press
  // lie at most 2 pixels either way: 102 gives 4, which passes, and 103 gives 6, which fails.
  const DoubleClickLimits limits{500, 4, 4};  // the system's defaults
  const Press first{10000, 100, 200};
  struct Case {
    const char* what;
    Press second;
    bool second_click;
  } cases[] = {
      {"same place at once", {10000, 100, 200}, true},
      {"same place at the time limit", {10500, 100, 200}, true},
      {"a millisecond too late", {10501, 100, 200}, false},
      {"half the rectangle right and down", {10100, 102, 202}, true},
      {"half the rectangle left and up", {10100, 98, 198}, true},
      {"a pixel past the rectangle to the right", {10100, 103, 200}, false},
      {"a pixel past the rectangle upward", {10100, 100, 197}, false},
      {"far away at once", {10000, 300, 200}, false},
      {"stamped before the first press", {9999, 100, 200}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSecondClick(first, c.second, limits), c.second_click) << c.what;
}

TEST(DoubleClick, TheStampWrappingPastZeroStillMeasuresTheTimeBetween) {
  const DoubleClickLimits limits{500, 4, 4};
  const Press first{0xFFFFFF00u, 0, 0};
  // Unsigned subtraction measures across the wrap: from 0xFFFFFF00 to 0x10 is 0x100 + 0x10, and to
  // 0x200 is 0x100 + 0x200, which is past the 500 limit.
  EXPECT_TRUE(IsSecondClick(first, {0x00000010u, 0, 0}, limits));   // 272 ms later
  EXPECT_FALSE(IsSecondClick(first, {0x00000200u, 0, 0}, limits));  // 768 ms later
}

TEST(DoubleClick, TheLimitsAreTheSystemsNotFixed) {
  const Press first{0, 50, 50}, second{450, 53, 50};
  EXPECT_FALSE(IsSecondClick(first, second, {400, 4, 4}));
  EXPECT_FALSE(IsSecondClick(first, second, {500, 4, 4}));  // 3 pixels right needs a rectangle 6 wide
  EXPECT_TRUE(IsSecondClick(first, second, {500, 6, 4}));
  EXPECT_TRUE(IsSecondClick(first, second, {900, 8, 8}));
}

}  // namespace
}  // namespace ui
