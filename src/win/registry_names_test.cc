// The key and value names every implementation refuses, and with which error, before its store sees
// them: separators out of place, components the registry cannot hold, value names too long for it.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_root.h"
#include "win/registry.h"

namespace win {
namespace {

using testing_support::TempRoot;

// Each test gets a fresh TempRoot, built before SetUp and destroyed after TearDown, with
// HKCU\Software\vnta open with all rights.
class RegistryNamesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\vnta", KEY_ALL_ACCESS, &key_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    if (key_) RegCloseKey(key_);
  }

  TempRoot root_;
  HKEY key_ = nullptr;
};

// Create runs before Open for every case, so Open finds each valid key; a refused name must fail
// both calls with the same error. For example, "Names\\\\" loses one trailing separator, still
// ends in one, and gets ERROR_BAD_PATHNAME.
TEST_F(RegistryNamesTest, SubKeysAreRefusedTheSameWayByCreateAndOpen) {
  struct Case {
    std::string sub_key;
    LONG expected;
  } cases[] = {
      {"Names", ERROR_SUCCESS},
      {"Names\\", ERROR_SUCCESS},  // one trailing separator is allowed
      {"Names\\Deeper", ERROR_SUCCESS},
      {std::string(255, 'k'), ERROR_SUCCESS},
      {"\\Names", ERROR_BAD_PATHNAME},
      {"\\", ERROR_BAD_PATHNAME},
      {"Names\\\\Deeper", ERROR_BAD_PATHNAME},
      {"Names\\\\", ERROR_BAD_PATHNAME},
      {"Names\\Deeper\\\\", ERROR_BAD_PATHNAME},
      {std::string(256, 'k'), ERROR_INVALID_PARAMETER},
      {"Names\\" + std::string(256, 'k'), ERROR_INVALID_PARAMETER},
      {"line\nbreak", ERROR_INVALID_PARAMETER},
      {std::string("control\x01", 8), ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    HKEY made = nullptr;
    EXPECT_EQ(RegCreateKeyExA(key_, c.sub_key, KEY_ALL_ACCESS, &made, nullptr), c.expected) << c.sub_key;
    // Each call also sets the last error to its result, including ERROR_SUCCESS.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.expected)) << c.sub_key;
    if (made) RegCloseKey(made);
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExA(key_, c.sub_key, KEY_READ, &opened), c.expected) << c.sub_key;
    if (opened) RegCloseKey(opened);
    // A handle comes back only when the call succeeds.
    EXPECT_EQ(opened != nullptr, c.expected == ERROR_SUCCESS) << c.sub_key;
  }
}

// The data is "1" with its closing zero, so its size is 2. A name of 16383 characters is accepted
// and 16384 is refused.
TEST_F(RegistryNamesTest, ValueNamesUpToTheRegistrysLimitAreKeptAndLongerOnesRefused) {
  const std::string data("1\0", 2);
  auto set = [&](const std::string& name) {
    return RegSetValueExA(key_, name, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
  };
  const std::string longest(16383, 'v');
  struct Case {
    std::string name;
    LONG expected;
  } cases[] = {
      {longest, ERROR_SUCCESS},
      {longest + "v", ERROR_INVALID_PARAMETER},
      {std::string(70000, 'v'), ERROR_INVALID_PARAMETER},
      {"line\r\nbreak", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set(c.name), c.expected) << c.name.size();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.expected)) << c.name.size();
  }
  // With data null, only the size comes back; getting 2 shows that the longest name was really
  // stored.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key_, longest, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, data.size());
}

}  // namespace
}  // namespace win
