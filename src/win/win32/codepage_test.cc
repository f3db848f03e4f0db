// The Windows build converts with the system's table of code page 1252, which maps the five bytes the
// code page leaves undefined to the control characters of the same number.
#include "win/codepage.h"

#include <gtest/gtest.h>

namespace win {
namespace {

TEST(CodePageWin32, UndefinedBytesBecomeTheirControlCharacters) {
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, "\x81\x8D\x8F\x90\x9D"), u"\u0081\u008D\u008F\u0090\u009D");
}

}  // namespace
}  // namespace win
