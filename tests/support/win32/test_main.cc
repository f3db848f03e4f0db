// main() of the Windows test programs.
//  - Tests that mean nothing on Windows are left out by name, each with its reason: the filter below
//    keeps them out of the test list CTest reads, so they are neither run nor counted.
//  - Tests that Wine cannot pass because Wine differs from Windows skip under Wine: run alone (as CTest
//    runs each test) such a test exits 77, which CTest counts as skipped, and says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "win/win32/testing/wine.h"

namespace {

struct Reasoned {
  const char* name;  // a gtest filter pattern
  const char* reason;
};

constexpr Reasoned kLeftOut[] = {
    {"CodePage.UndefinedBytesBecomeReplacementCharacters",
     "the emulation's choice for the five bytes Windows-1252 leaves undefined; the Windows build's code "
     "page is the system's, whose table maps them to U+0081, U+008D, U+008F, U+0090, U+009D"},
};

constexpr Reasoned kWineLimited[] = {
    {"OleCheck.RaisesTheSystemTextOrTheCode",
     "Wine's system message table lacks the COM result texts and words ERROR_PATH_NOT_FOUND as \"Path not "
     "found.\"; Windows formats them as the test expects"},
    {"OleCheck.CreatingBeforeCoInitializeRaises", "Wine's system message table lacks the COM result texts"},
};

}  // namespace

int main(int argc, char** argv) {
  std::string filter = "-";
  for (const auto& test : kLeftOut) filter += std::string(test.name) + ":";
  GTEST_FLAG_SET(filter, filter);  // a --gtest_filter on the command line still decides
  ::testing::InitGoogleTest(&argc, argv);
  if (testing_support::UnderWine() && !GTEST_FLAG_GET(list_tests)) {
    const std::string wanted = GTEST_FLAG_GET(filter);
    std::string names;
    for (const auto& test : kWineLimited) {
      if (wanted == test.name) {
        std::printf("Skipped under Wine: %s: %s\n", test.name, test.reason);
        return 77;
      }
      names += (names.empty() ? "" : ":") + std::string(test.name);
    }
    // A run of several tests leaves them out.
    GTEST_FLAG_SET(filter, wanted + (wanted.find('-') == std::string::npos ? "-" : ":") + names);
  }
  return RUN_ALL_TESTS();
}
