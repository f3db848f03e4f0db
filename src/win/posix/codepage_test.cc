// The emulation's own choice where Windows-1252 leaves a byte undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D):
// the replacement character, where the Windows build takes the system's table.
#include "win/codepage.h"

#include <gtest/gtest.h>

namespace win {
namespace {

TEST(CodePagePosix, UndefinedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(AnsiToUtf8("a\x81"
                       "b\x9D"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

}  // namespace
}  // namespace win
