// main() of the Windows test programs. Tests that mean nothing on Windows are left out here by name,
// each with its reason: the filter below keeps them out of the test list CTest reads, so they are
// neither run nor counted. (Tests that Wine cannot run skip themselves and say why.)
#include <gtest/gtest.h>

#include <string>

namespace {

struct LeftOut {
  const char* pattern;  // a gtest filter pattern
  const char* reason;
};

constexpr LeftOut kLeftOut[] = {
    {"CodePage.UndefinedBytesBecomeReplacementCharacters",
     "the emulation's choice for the five bytes Windows-1252 leaves undefined; the Windows build's code "
     "page is the system's, whose table maps them to U+0081, U+008D, U+008F, U+0090, U+009D"},
};

}  // namespace

int main(int argc, char** argv) {
  std::string filter = "-";
  for (const auto& test : kLeftOut) filter += std::string(test.pattern) + ":";
  GTEST_FLAG_SET(filter, filter);  // a --gtest_filter on the command line still decides
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
