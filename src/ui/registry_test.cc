// TRegistry over the registry's own calls: keys opened and made where their paths say, strings read
// back and other data refused, and the framework's texts for what the registry refuses.
#include "ui/registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "support/registry_fixture.h"
#include "support/registry_reader.h"

namespace ui {
namespace {

using testing_support::ReadRegValue;

// The handle is closed at once, so the check leaves no key open.
bool KeyExists(win::HKEY root, const std::string& path) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExA(root, path, win::KEY_READ, &key) != win::ERROR_SUCCESS) return false;
  win::RegCloseKey(key);
  return true;
}

// The text of a string value, or "(none)" where there is no such value.
std::string StringAt(win::HKEY root, const std::string& path, const std::string& name) {
  // This reads through the test reader, not TRegistry, so the checks do not rest on the class
  // under test.
  std::optional<testing_support::RegValue> value = ReadRegValue(root, path, name);
  if (!value) return "(none)";
  // A value of another type still returns its text but fails the test.
  EXPECT_EQ(value->type, win::REG_SZ) << path << " " << name;
  return value->text();
}

TEST_F(TRegistryTest, CreatesOpensAndWritesKeysWhereTheirPathsSay) {
  TRegistry registry;
  EXPECT_EQ(registry.RootKey(), win::HKEY_CURRENT_USER);
  registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(registry.CreateKey("\\Software\\vnta"));
  EXPECT_EQ(registry.CurrentKey(), nullptr);

  // An absolute open is stored without its leading backslash.
  ASSERT_TRUE(registry.OpenKey("\\Software\\vnta", true));
  EXPECT_EQ(registry.CurrentPath(), "Software\\vnta");
  registry.WriteString("installdir", "C:\\Program Files\\Vantiro");
  // A name given in other case still finds the value written as "installdir".
  EXPECT_EQ(registry.ReadString("INSTALLDIR"), "C:\\Program Files\\Vantiro");

  // Relative paths go from the current key; a leading backslash from the root.
  EXPECT_TRUE(registry.CreateKey("Parts"));
  // CreateKey("Parts") made Software\\vnta\\Parts below the current key but did not move to it.
  EXPECT_EQ(registry.CurrentPath(), "Software\\vnta");
  ASSERT_TRUE(registry.OpenKey("Sub", true));
  EXPECT_EQ(registry.CurrentPath(), "Software\\vnta\\Sub");
  // The empty name writes the key's default value, read back below with name "".
  registry.WriteString("", "default");
  ASSERT_TRUE(registry.OpenKey("\\Software", false));
  EXPECT_EQ(registry.CurrentPath(), "Software");
  registry.CloseKey();
  // A second CloseKey with nothing open returns at once.
  registry.CloseKey();
  EXPECT_EQ(registry.CurrentKey(), nullptr);
  // With no key open, a path without a leading backslash starts at the root.
  ASSERT_TRUE(registry.OpenKey("Software\\vnta\\Parts", false));
  EXPECT_EQ(registry.CurrentPath(), "Software\\vnta\\Parts");

  EXPECT_EQ(StringAt(win::HKEY_LOCAL_MACHINE, "Software\\vnta", "installdir"), "C:\\Program Files\\Vantiro");
  EXPECT_TRUE(KeyExists(win::HKEY_LOCAL_MACHINE, "Software\\vnta\\Parts"));
  EXPECT_EQ(StringAt(win::HKEY_LOCAL_MACHINE, "Software\\vnta\\Sub", ""), "default");
  // The machine root was in use, so the user's hive holds no such key.
  EXPECT_FALSE(KeyExists(win::HKEY_CURRENT_USER, "Software\\vnta\\Parts"));

  // The default root is the user's.
  TRegistry user;
  ASSERT_TRUE(user.OpenKey("Software\\vnta", true));
  user.WriteString("mine", "caf\xe9");
  EXPECT_EQ(StringAt(win::HKEY_CURRENT_USER, "Software\\vnta", "mine"), "caf\xe9");
  EXPECT_EQ(StringAt(win::HKEY_LOCAL_MACHINE, "Software\\vnta", "mine"), "(none)");
}

TEST_F(TRegistryTest, ReadStringGivesStringsAndRefusesOtherData) {
  // Values are set raw to get types and layouts that WriteString never writes.
  SetRaw(win::HKEY_CURRENT_USER, "Software\\vnta", "Text", win::REG_SZ, std::string("C:\\x") + '\0');
  SetRaw(win::HKEY_CURRENT_USER, "Software\\vnta", "Expand", win::REG_EXPAND_SZ,
         std::string("%WINDIR%\\a") + '\0');
  // This data has no closing zero, and ReadString keeps both characters.
  SetRaw(win::HKEY_CURRENT_USER, "Software\\vnta", "Unterminated", win::REG_SZ, "ab");
  SetRaw(win::HKEY_CURRENT_USER, "Software\\vnta", "Inner zero", win::REG_SZ, std::string("ab\0cd\0", 6));
  SetRaw(win::HKEY_CURRENT_USER, "Software\\vnta", "Count", win::REG_DWORD, std::string("\x2a\0\0\0", 4));
  SetRaw(win::HKEY_CURRENT_USER, "Software\\vnta", "Blob", win::REG_BINARY, "");
  SetRaw(win::HKEY_CURRENT_USER, "Software\\vnta", "List", win::REG_MULTI_SZ, std::string("a\0\0", 3));

  TRegistry registry;
  // A fresh object has no open key and no remembered damage, so the read gives "" rather than
  // raising.
  EXPECT_EQ(registry.ReadString("Text"), "");  // no key open
  ASSERT_TRUE(registry.OpenKey("Software\\vnta", false));
  struct Case {
    const char* name;
    const char* value;
    const char* raised;
  } cases[] = {
      {"Text", "C:\\x", ""},
      {"Expand", "%WINDIR%\\a", ""},
      {"Unterminated", "ab", ""},
      {"Inner zero", "ab", ""},
      {"Missing", "", ""},
      {"Count", "", "Invalid data type for 'Count'"},
      {"Blob", "", "Invalid data type for 'Blob'"},
      {"List", "", "Invalid data type for 'List'"},
  };
  // value stays empty when ReadString raises, because the assignment never runs.
  for (const auto& c : cases) {
    std::string value;
    EXPECT_EQ(Raised([&] { value = registry.ReadString(c.name); }), c.raised) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

// What the registry refuses comes back as the framework's text, and an open key that could not be
// replaced stays open.
TEST_F(TRegistryTest, RefusalsRaiseTheFrameworksTexts) {
  TRegistry registry;
  registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
  // The name is one character past the limit.
  const std::string long_name(256, 'k');  // a key name is at most 255 characters
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string raised;
  } cases[] = {
      {"no key open", [&] { registry.WriteString("installdir", "x"); },
       "Failed to set data for 'installdir'"},
      {"empty name in the path", [&] { registry.CreateKey("\\Software\\\\vnta"); },
       "Failed to create key \\Software\\\\vnta"},
      {"name too long", [&] { registry.CreateKey("\\Software\\" + long_name); },
       "Failed to create key \\Software\\" + long_name},
  };
  // Each message repeats the path as given, so the doubled backslash stays in it.
  for (const auto& c : cases) EXPECT_EQ(Raised(c.call), c.raised) << c.what;

  ASSERT_TRUE(registry.OpenKey("\\Software", true));
  // A missing key and an over-long name both return false without raising, and Software stays
  // current.
  EXPECT_FALSE(registry.OpenKey("Missing", false));
  EXPECT_FALSE(registry.OpenKey(long_name, true));
  EXPECT_EQ(registry.CurrentPath(), "Software");
  EXPECT_NE(registry.CurrentKey(), nullptr);
  // None of the refused creates left Software\\vnta behind.
  EXPECT_FALSE(KeyExists(win::HKEY_LOCAL_MACHINE, "Software\\vnta"));
}

}  // namespace
}  // namespace ui
