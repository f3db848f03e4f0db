// TRegistry against the emulation's hive files: what it writes as their text, a hive broken behind its
// back, and a machine hive an ordinary POSIX user may only read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/registry_fixture.h"
#include "support/unprivileged.h"

namespace ui {
namespace {

using testing_support::TempRoot;

std::string SystemHive(const TempRoot& root) { return root.host() + "/system.reg"; }

TEST_F(TRegistryTest, HivesHoldTheKeysAsRegeditText) {
  TRegistry registry;
  registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(registry.CreateKey("\\Software\\vnta"));
  ASSERT_TRUE(registry.OpenKey("\\Software\\vnta", true));
  registry.WriteString("installdir", "C:\\Program Files\\Vantiro");
  EXPECT_TRUE(registry.CreateKey("Parts"));
  ASSERT_TRUE(registry.OpenKey("Sub", true));
  registry.WriteString("", "default");
  EXPECT_EQ(TempRoot::ReadFile(SystemHive(root_)),
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\vnta]\r\n"
            "\"installdir\"=\"C:\\\\Program Files\\\\Vantiro\"\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\vnta\\Parts]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\vnta\\Sub]\r\n"
            "@=\"default\"\r\n"
            "\r\n");

  // The default root is the user's hive.
  TRegistry user;
  ASSERT_TRUE(user.OpenKey("Software\\vnta", true));
  user.WriteString("mine", "caf\xe9");
  EXPECT_NE(TempRoot::ReadFile(root_.host() + "/user.reg")
                .find("[HKEY_CURRENT_USER\\Software\\vnta]\r\n"
                      "\"mine\"=\"caf\xe9\"\r\n"),
            std::string::npos);
}

// A hive that no longer reads refuses every change with the framework's text, says where it broke, and
// is left as it was.
TEST_F(TRegistryTest, BrokenHiveRefusesWithTheFrameworksTexts) {
  TRegistry registry;
  registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKey("\\Software", true));
  TempRoot::WriteFile(SystemHive(root_), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Raised([&] { registry.CreateKey("\\Software\\vnta"); }), "Failed to create key \\Software\\vnta");
  EXPECT_FALSE(registry.OpenKey("\\Software\\vnta", true));
  EXPECT_EQ(Raised([&] { registry.WriteString("installdir", "x"); }), "Failed to set data for 'installdir'");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("system.reg:3: "), std::string::npos) << said;
  EXPECT_EQ(registry.CurrentPath(), "Software");
  EXPECT_EQ(TempRoot::ReadFile(SystemHive(root_)), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n");
}

// An ordinary user with a read-only system hive: every change is refused with the framework's text.
TEST_F(TRegistryTest, ReadOnlyHiveRefusesAnOrdinaryUser) {
  SetRaw(win::HKEY_LOCAL_MACHINE, "Software\\vnta", "installdir", win::REG_SZ, std::string("C:\\old") + '\0');
  const std::string before = TempRoot::ReadFile(SystemHive(root_));
  testing_support::GiveToUnprivilegedUser(root_.host());
  std::filesystem::permissions(SystemHive(root_), std::filesystem::perms(0444));

  std::string seen = testing_support::RunUnprivileged([] {
    TRegistry registry;
    registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
    std::string out = Raised([&] { registry.CreateKey("\\Software\\vnta"); });
    out += "|" + std::to_string(registry.OpenKey("\\Software\\vnta", true));
    out += "|" + Raised([&] { registry.WriteString("installdir", "C:\\new"); });
    return out;
  });
  EXPECT_EQ(seen, "Failed to create key \\Software\\vnta|0|Failed to set data for 'installdir'");
  EXPECT_EQ(TempRoot::ReadFile(SystemHive(root_)), before);
}

}  // namespace
}  // namespace ui
