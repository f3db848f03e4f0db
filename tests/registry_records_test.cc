// The installation's registry records: the product key before the transfer, the uninstall entry after
// a good one, and a refused write that stops the installation with its text.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "setup/Unit1.h"
#include "setup/unit2.h"
#include "support/installer_harness.h"
#include "support/registry_reader.h"
#include "ui/application.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InstallerHarness;
using testing_support::ReadRegValue;
using testing_support::TempRoot;

const char kProductKey[] = "Software\\vnta";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantiro";

void ExpectString(const char* key, const char* name, const std::string& text) {
  auto v = ReadRegValue(win::HKEY_LOCAL_MACHINE, key, name);
  ASSERT_TRUE(v) << key << " " << name;
  EXPECT_EQ(v->type, win::REG_SZ);
  EXPECT_EQ(v->bytes, text + '\0');  // the text and one zero byte
}

// Writes one value under HKEY_LOCAL_MACHINE, making its key.
void SetValue(const char* key, const char* name, win::DWORD type, const std::string& data) {
  win::HKEY k = nullptr;
  ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, key, win::KEY_ALL_ACCESS, &k, nullptr),
            win::ERROR_SUCCESS);
  EXPECT_EQ(win::RegSetValueExA(k, name, type, reinterpret_cast<const win::BYTE*>(data.data()),
                                static_cast<win::DWORD>(data.size())),
            win::ERROR_SUCCESS);
  win::RegCloseKey(k);
}

TEST(RegistryRecords, DefaultInstallWritesBothRecordsExactly) {
  InstallerHarness h;
  h.InstallWithEmail("");
  h.ExitWith(false, false);
  ASSERT_EQ(h.Run(), 0);
  ExpectString(kProductKey, "installdir", "C:\\Program Files\\Vantiro");
  ExpectString(kUninstallKey, "Displayname", "Vantiro");
  ExpectString(kUninstallKey, "DisplayName", "Vantiro");  // names match without regard to case
  ExpectString(kUninstallKey, "UninstallString", "C:\\windows\\uninst1.exe");
}

TEST(RegistryRecords, TypedTextIsStoredExactly) {
  for (const char* typed : {"C:\\Trailing\\", "C:\\ Two  Spaces", "C:\\Caf\xE9"}) {
    SCOPED_TRACE(typed);
    InstallerHarness h;
    h.AgreeWhenShown();
    h.Type([] { return setup::Form1->Edit1; }, typed);
    h.Click([] { return setup::Form1->BitBtn3; });
    h.Click([] { return setup::Form1->BitBtn5; });
    h.ExitWith(false, false);
    ASSERT_EQ(h.Run(), 0);
    ExpectString(kProductKey, "installdir", typed);
  }
}

TEST(RegistryRecords, ReinstallOverwritesTheThreeValuesAndKeepsOthers) {
  InstallerHarness h;
  SetValue(kProductKey, "installdir", win::REG_SZ, std::string("D:\\Old", 7));
  SetValue(kProductKey, "Licence", win::REG_DWORD, std::string("\x2a\0\0\0", 4));
  SetValue(kUninstallKey, "DISPLAYNAME", win::REG_SZ, std::string("Old name", 9));
  SetValue(kUninstallKey, "UninstallString", win::REG_SZ, std::string("D:\\old.exe", 11));
  SetValue(kUninstallKey, "Blob", win::REG_BINARY, "\x01\x02\xff");
  h.InstallWithEmail("");
  h.ExitWith(false, false);
  ASSERT_EQ(h.Run(), 0);
  ExpectString(kProductKey, "installdir", "C:\\Program Files\\Vantiro");
  ExpectString(kUninstallKey, "Displayname", "Vantiro");
  ExpectString(kUninstallKey, "UninstallString", "C:\\windows\\uninst1.exe");
  auto licence = ReadRegValue(win::HKEY_LOCAL_MACHINE, kProductKey, "Licence");
  ASSERT_TRUE(licence);
  EXPECT_EQ(licence->type, win::REG_DWORD);
  EXPECT_EQ(licence->bytes, std::string("\x2a\0\0\0", 4));
  auto blob = ReadRegValue(win::HKEY_LOCAL_MACHINE, kUninstallKey, "Blob");
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->bytes, "\x01\x02\xff");
}

// The product key is written before any file; when the main program then cannot be copied, the key
// gets back what it held (here: no "installdir"), and no uninstall entry is written.
TEST(RegistryRecords, FailedMainCopyPutsTheProductKeyBackAndWritesNoUninstallEntry) {
  InstallerHarness h;
  fs::remove(h.source + "/vantro.exe");
  h.InstallWithEmail("");
  std::optional<testing_support::RegValue> during;
  h.backend.When([] { return testing_support::OpenMessageBox() != nullptr; },
                 [&] { during = ReadRegValue(win::HKEY_LOCAL_MACHINE, kProductKey, "installdir"); });
  h.AnswerBox();
  ASSERT_EQ(h.Run(), 0);
  ASSERT_EQ(h.boxes.size(), 1u);
  ASSERT_TRUE(during);
  EXPECT_EQ(during->text(), "C:\\Program Files\\Vantiro");
  EXPECT_FALSE(ReadRegValue(win::HKEY_LOCAL_MACHINE, kProductKey, "installdir"));
  EXPECT_FALSE(ReadRegValue(win::HKEY_LOCAL_MACHINE, kUninstallKey, "Displayname"));
}

}  // namespace
