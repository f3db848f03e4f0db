// The shell-link object against the host: saved files read back by lnkinfo and the parser, a save
// replacing a file or link as a whole, refusals of the host, and the temporaries a killed save left.
#include "win/com.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "support/lnk_reader.h"
#include "support/temp_root.h"
#include "support/unprivileged.h"
#include "win/codepage.h"
#include "win/shell_link.h"
#include "win/temporary_files.h"

namespace win {
namespace {

namespace fs = std::filesystem;
using testing_support::HaveLnkinfo;
using testing_support::LnkLocalPath;
using testing_support::TempRoot;

// Names in a host folder, sorted, temporary files included.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overload stops quietly on a folder it cannot open, so a missing folder gives an
  // empty list instead of throwing.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  // Sorted so comparisons with the expected vectors do not depend on the order the host lists
  // entries in.
  std::sort(names.begin(), names.end());
  return names;
}

// One shell-link object through its two interfaces, on an initialised thread.
class ShortcutObject {
 public:
  // CoInitialize comes first because CoCreateInstance answers CO_E_NOTINITIALIZED on a thread
  // without it; if creation or the query fails, link or file stays null, which callers check.
  ShortcutObject() {
    CoInitialize(nullptr);
    void* raw = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &raw))) {
      link = static_cast<IShellLinkA*>(raw);
      // QueryInterface adds its own reference, so the two pointers are released separately in the
      // destructor.
      if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, &raw))) file = static_cast<IPersistFile*>(raw);
    }
  }
  // Releases both references and then balances the constructor's CoInitialize; a reference left
  // behind would show up in TearDown's LiveComObjects check.
  ~ShortcutObject() {
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
  }
  // Copying is deleted because a copy would release each interface a second time.
  ShortcutObject(const ShortcutObject&) = delete;
  ShortcutObject& operator=(const ShortcutObject&) = delete;

  IShellLinkA* link = nullptr;
  IPersistFile* file = nullptr;
};

// Uses a fresh object each call and saves with remember false, so nothing is remembered between
// cases; returns SetPath's failure if there is one, otherwise Save's result.
HRESULT SaveShortcut(const std::string& target, const std::u16string& link_file) {
  ShortcutObject shortcut;
  if (!shortcut.file) return E_FAIL;
  HRESULT hr = shortcut.link->SetPath(target.c_str());
  return FAILED(hr) ? hr : shortcut.file->Save(link_file.c_str(), false);
}

// Formats the code as eight hex digits so a failed comparison prints a readable code rather than a
// negative number.
std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hr));
  return text;
}

class ShellLinkObjectTest : public ::testing::Test {
 protected:
  // canonical resolves any symbolic links in the temporary root, so host paths built from c_ match
  // the paths the emulation writes.
  void SetUp() override {
    c_ = fs::canonical(root_.drive_c()).string();
    fs::create_directories(c_ + "/links");
  }
  // Each test must end with every shell-link object released.
  void TearDown() override { EXPECT_EQ(LiveComObjects(), 0); }

  // A parse failure counts as a test failure with the parser's reason, and the data is still
  // returned so later expectations can run.
  ShellLinkData ParsedLink(const std::string& host_path) {
    ShellLinkData data;
    std::string why;
    EXPECT_TRUE(ParseShellLink(TempRoot::ReadFile(host_path), data, &why)) << host_path << ": " << why;
    return data;
  }

  TempRoot root_;
  std::string c_;
};

TEST_F(ShellLinkObjectTest, SavedShortcutsReadBackInLnkinfoAndTheParser) {
  if (!HaveLnkinfo()) GTEST_SKIP() << "lnkinfo is not installed";
  // 259 - 25 - 4 gives 230 'n's; with the 25 characters of "C:\Program Files\Vantiro\" and ".exe"
  // the target totals 259.
  const std::string long_name = std::string(259 - 25 - 4, 'n') + ".exe";  // 259 characters in all
  struct Case {
    std::string target;     // Windows path, code page
    std::u16string link;    // where the shortcut goes
    std::string link_host;  // the file that appears on the host, under drive_c
    std::string content;    // the target's content, when it exists
    DWORD attributes;
  };
  // The cases cover a plain target, a 70000-byte file (a size above 16 bits), code-page bytes
  // (\xE9) in folder and link names, a long target that does not exist reached through an
  // upper-case "LINKS", and a folder named with forward slashes and a lower-case drive.
  const Case cases[] = {
      {"C:\\vantro.exe", u"C:\\links\\plain.lnk", "links/plain.lnk", "MZ program", 0x20},
      {"C:\\Program Files\\Vantiro\\vantro.exe", u"C:\\links\\Vantiro.lnk", "links/Vantiro.lnk",
       std::string(70000, 'x'), 0x20},
      {"C:\\Program Files\\Caf\xE9 \xE9t\xE9\\vantro.exe", u"C:\\links\\Caf\u00e9.lnk", "links/Caf\u00e9.lnk",
       "prog", 0x20},
      {"C:\\Program Files\\Vantiro\\" + long_name, u"C:\\LINKS\\long.lnk", "links/long.lnk", "", 0},
      {"C:\\Program Files\\Vantiro", u"c:/links/folder.lnk", "links/folder.lnk", "", 0x10},
  };
  // Makes the Vantiro folder exist for every case, including the folder target and the missing
  // long-named file inside it.
  TempRoot::WriteFile(c_ + "/Program Files/Vantiro/placeholder", "");
  for (const Case& c : cases) {
    // Targets with empty content are not created, so DescribeTarget's statx fails and the test
    // expects attributes, size and write time of 0.
    if (!c.content.empty()) {
      // Drops the "C:\" prefix and turns the code-page bytes into the UTF-8 name the host uses,
      // then backslashes into slashes.
      std::string relative = AnsiToUtf8(c.target.substr(3));
      std::replace(relative.begin(), relative.end(), '\\', '/');
      TempRoot::WriteFile(c_ + "/" + relative, c.content);
    }
    ASSERT_EQ(SaveShortcut(c.target, c.link), S_OK) << c.target;
    std::string host = c_ + "/" + c.link_host;
    ASSERT_TRUE(TempRoot::Exists(host)) << host;

    // lnkinfo reports the path in UTF-8, so it is compared with the converted target.
    EXPECT_EQ(LnkLocalPath(host), AnsiToUtf8(c.target));
    ShellLinkData data = ParsedLink(host);
    EXPECT_EQ(data.local_base_path, c.target);
    EXPECT_EQ(data.file_attributes, c.attributes) << c.target;
    EXPECT_EQ(data.file_size, c.content.size()) << c.target;
    // A write time is recorded exactly when the target exists, which the cases mark with non-zero
    // attributes.
    EXPECT_EQ(data.write_time != 0, c.attributes != 0) << c.target;
    // Drive C reports type 3, which DescribeTarget keeps because it is above DRIVE_NO_ROOT_DIR.
    EXPECT_EQ(data.drive_type, 3u);
    // 1 is the object's default show command, since no case calls SetShowCmd.
    EXPECT_EQ(data.show_command, 1u);
  }
}

TEST_F(ShellLinkObjectTest, SaveReplacesAFileOrALinkAtTheNameAsAWhole) {
  const std::string host = c_ + "/links/Vantiro.lnk";
  TempRoot::WriteFile(host, std::string(5000, 'o'));  // longer than a shortcut: no old tail may survive
  ASSERT_EQ(SaveShortcut("C:\\a.exe", u"C:\\links\\Vantiro.lnk"), S_OK);
  // The parse only succeeds if no trailing 'o' bytes from the longer old file remain.
  EXPECT_EQ(ParsedLink(host).local_base_path, "C:\\a.exe");

  // A symbolic link at the name is replaced by the shortcut; the file it pointed at is left alone.
  const std::string victim = c_ + "/victim.txt";
  TempRoot::WriteFile(victim, "keep me");
  fs::remove(host);
  fs::create_symlink(victim, host);
  ASSERT_EQ(SaveShortcut("C:\\b.exe", u"C:\\links\\Vantiro.lnk"), S_OK);
  // symlink_status looks at the name itself, not at what a link points to.
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(host)));
  EXPECT_EQ(ParsedLink(host).local_base_path, "C:\\b.exe");
  EXPECT_EQ(TempRoot::ReadFile(victim), "keep me");
  // Only the shortcut remains: neither the old link nor a temporary file is left in the folder.
  EXPECT_EQ(Names(c_ + "/links"), std::vector<std::string>{"Vantiro.lnk"});
}

// A Save killed mid-write leaves its hidden temporary file beside the shortcut (on the user's desktop);
// the next Save to that name removes it, but never one whose writer still runs, nor another name's.
TEST_F(ShellLinkObjectTest, NextSaveRemovesWhatAKilledSaveLeft) {
  // The child exits at once and is reaped, so its pid names a writer that no longer runs.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  // The temporary name is built by hand in the form ".<name>.tmp-<pid>-<16 hex digits>" so Save
  // must recognise it as a dead writer's.
  const std::string dead_writer = ".Vantiro.lnk.tmp-" + std::to_string(dead) + "-00000000deadbeef";
  // TemporarySuffix with CurrentWriter marks a writer that is still running, so Save must leave
  // it.
  const std::string live_writer = ".Vantiro.lnk" + TemporarySuffix(CurrentWriter(), 0xfeedface);
  const std::string other_name = ".Other.lnk.tmp-" + std::to_string(dead) + "-0000000000000001";
  for (const auto& name : {dead_writer, live_writer, other_name})
    TempRoot::WriteFile(c_ + "/links/" + name, "partial");

  ASSERT_EQ(SaveShortcut("C:\\a.exe", u"C:\\links\\Vantiro.lnk"), S_OK);
  EXPECT_EQ(ParsedLink(c_ + "/links/Vantiro.lnk").local_base_path, "C:\\a.exe");
  // Only the dead writer's file is expected to be gone.
  std::vector<std::string> expected = {live_writer, other_name, "Vantiro.lnk"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(c_ + "/links"), expected);
}

TEST_F(ShellLinkObjectTest, SaveThatCannotWriteFailsAndLeavesNothing) {
  // A folder at the shortcut's name makes the replacement fail, which the cases expect as
  // E_ACCESSDENIED.
  fs::create_directories(c_ + "/links/taken.lnk");  // a folder where the file would go
  struct Case {
    std::u16string link;
    HRESULT expected;
  };
  // A missing folder and an unknown drive give path not found, a name outside the code page fails
  // in path mapping, and an empty name is refused before any host call.
  const Case cases[] = {
      {u"C:\\missing\\Vantiro.lnk", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
      {u"Q:\\Vantiro.lnk", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},            // no such drive
      {u"C:\\links\\\u65e5\u672c.lnk", HRESULT_FROM_WIN32(ERROR_INVALID_NAME)},  // not in the code page
      {u"C:\\links\\taken.lnk", E_ACCESSDENIED},
      {u"", E_INVALIDARG},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(SaveShortcut("C:\\a.exe", c.link)), Hex(c.expected));
    // After each failure the folder holds only taken.lnk, so no temporary file survives.
    EXPECT_EQ(Names(c_ + "/links"), std::vector<std::string>{"taken.lnk"});
    EXPECT_TRUE(Names(c_ + "/links/taken.lnk").empty());
  }
  // A failed save does not create the missing folder.
  EXPECT_FALSE(fs::exists(c_ + "/missing"));
  ShortcutObject shortcut;
  // With no name and nothing remembered, Save has no file to write to.
  EXPECT_EQ(shortcut.file->Save(nullptr, false), E_INVALIDARG);  // no current file to save to
}

TEST_F(ShellLinkObjectTest, RefusalsOfTheHostLeaveTheOldShortcut) {
  const std::string links = c_ + "/links";
  TempRoot::WriteFile(links + "/Vantiro.lnk", "old");
  // The save runs as an unprivileged user so the folder's permission bits actually refuse it.
  testing_support::GiveToUnprivilegedUser(root_.host());
  chmod(root_.host().c_str(), 0755);  // the folder mkdtemp made is closed to others

  std::string read_only = testing_support::RunUnprivileged([&] {
    // A read-only links folder refuses the temporary file, which maps to access denied.
    chmod(links.c_str(), 0555);
    return Hex(SaveShortcut("C:\\a.exe", u"C:\\links\\Vantiro.lnk"));
  });
  EXPECT_EQ(read_only, Hex(E_ACCESSDENIED));
  // Restores the mode so the outer process can check the folder and the next case can write.
  chmod(links.c_str(), 0755);
  EXPECT_EQ(TempRoot::ReadFile(links + "/Vantiro.lnk"), "old");
  EXPECT_EQ(Names(links), std::vector<std::string>{"Vantiro.lnk"});

  std::string disk_full = testing_support::RunUnprivileged([&] {
    // Ignoring SIGXFSZ makes an oversized write fail with EFBIG instead of killing the process;
    // EFBIG maps to ERROR_DISK_FULL.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};  // less than any shortcut
    setrlimit(RLIMIT_FSIZE, &limit);
    return Hex(SaveShortcut("C:\\a.exe", u"C:\\links\\Vantiro.lnk"));
  });
  EXPECT_EQ(disk_full, Hex(HRESULT_FROM_WIN32(ERROR_DISK_FULL)));
  // Both refusals leave the old shortcut's bytes in place and no temporary file beside it.
  EXPECT_EQ(TempRoot::ReadFile(links + "/Vantiro.lnk"), "old");
  EXPECT_EQ(Names(links), std::vector<std::string>{"Vantiro.lnk"});
}

TEST_F(ShellLinkObjectTest, RememberedFileIsReloadedWithWhatWasSet) {
  ShortcutObject saved;
  ASSERT_EQ(saved.link->SetPath("C:\\Program Files\\Vantiro\\vantro.exe"), S_OK);
  ASSERT_EQ(saved.link->SetArguments("/safe \"x\""), S_OK);
  ASSERT_EQ(saved.link->SetDescription("Vantiro caf\xE9"), S_OK);
  ASSERT_EQ(saved.link->SetWorkingDirectory("C:\\Program Files\\Vantiro"), S_OK);
  ASSERT_EQ(saved.link->SetShowCmd(3), S_OK);
  // Each setter marks the object dirty.
  EXPECT_EQ(saved.file->IsDirty(), S_OK);

  char16_t* name = nullptr;
  // With no current file GetCurFile still allocates "*.lnk", so the name is freed even though the
  // call answers S_FALSE.
  EXPECT_EQ(saved.file->GetCurFile(&name), S_FALSE);
  CoTaskMemFree(name);
  ASSERT_EQ(saved.file->Save(u"C:\\links\\copy.lnk", false), S_OK);
  EXPECT_EQ(saved.file->IsDirty(), S_OK);  // a copy does not count as saving the object
  ASSERT_EQ(saved.file->Save(u"C:\\links\\kept.lnk", true), S_OK);
  // Only a save with remember set clears the dirty flag and records the file.
  EXPECT_EQ(saved.file->IsDirty(), S_FALSE);
  ASSERT_EQ(saved.file->GetCurFile(&name), S_OK);
  EXPECT_EQ(std::u16string(name), u"C:\\links\\kept.lnk");
  CoTaskMemFree(name);

  ShellLinkData data = ParsedLink(c_ + "/links/kept.lnk");
  EXPECT_EQ(data.arguments, u"/safe \"x\"");
  // The code-page byte \xE9 is stored as U+00E9 in the shortcut.
  EXPECT_EQ(data.name, u"Vantiro caf\u00e9");
  EXPECT_EQ(data.working_dir, u"C:\\Program Files\\Vantiro");
  EXPECT_EQ(data.show_command, 3u);
  // Both files are written from the same state, so their bytes match.
  EXPECT_EQ(TempRoot::ReadFile(c_ + "/links/copy.lnk"), TempRoot::ReadFile(c_ + "/links/kept.lnk"));

  ShortcutObject loaded;
  // Load takes the strings back from the file, converts them to the code page, and clears the
  // dirty flag.
  ASSERT_EQ(loaded.file->Load(u"C:\\links\\kept.lnk", 0), S_OK);
  char path[260];
  EXPECT_EQ(loaded.link->GetPath(path, sizeof path, nullptr, 0), S_OK);
  EXPECT_STREQ(path, "C:\\Program Files\\Vantiro\\vantro.exe");
  EXPECT_EQ(loaded.file->IsDirty(), S_FALSE);
  // Saving the loaded object to its own file writes the same shortcut again.
  ASSERT_EQ(loaded.file->Save(nullptr, true), S_OK);
  // A loaded object saved again reproduces the earlier file byte for byte.
  EXPECT_EQ(TempRoot::ReadFile(c_ + "/links/kept.lnk"), TempRoot::ReadFile(c_ + "/links/copy.lnk"));

  TempRoot::WriteFile(c_ + "/links/bad.lnk", "not a shortcut");
  // A file the parser rejects gives E_FAIL.
  EXPECT_EQ(loaded.file->Load(u"C:\\links\\bad.lnk", 0), E_FAIL);
  // A missing file in a folder that exists is "file not found", not "path not found".
  EXPECT_EQ(loaded.file->Load(u"C:\\links\\none.lnk", 0), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(loaded.link->GetPath(path, sizeof path, nullptr, 0), S_OK);  // failed loads changed nothing
  EXPECT_STREQ(path, "C:\\Program Files\\Vantiro\\vantro.exe");
}

// The emulation's texts for the result codes of this layer, as Windows words them.
TEST(ComMessages, SystemTextsForTheCodesOfThisLayer) {
  struct Case {
    HRESULT hr;
    const char* text;
  };
  const Case cases[] = {
      {win::E_NOINTERFACE, "No such interface supported"},
      {win::CO_E_NOTINITIALIZED, "CoInitialize has not been called."},
      {win::REGDB_E_CLASSNOTREG, "Class not registered"},
      {win::CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
      {win::E_FAIL, "Unspecified error"},
      {win::E_POINTER, "Invalid pointer"},
      {win::E_INVALIDARG, "The parameter is incorrect."},
      {win::E_ACCESSDENIED, "Access is denied."},
      {win::HRESULT_FROM_WIN32(win::ERROR_PATH_NOT_FOUND), "The system cannot find the path specified."},
      {win::HRESULT_FROM_WIN32(win::ERROR_DISK_FULL), "There is not enough space on the disk."},
      {static_cast<HRESULT>(win::ERROR_FILE_NOT_FOUND), "The system cannot find the file specified."},
      {win::MakeHresult(0x8000DEAD), ""},
      {win::MakeHresult(0x8007DEAD), ""},
  };
  // std::hex makes a failing case print its code in hex.
  for (const Case& c : cases) EXPECT_EQ(win::SystemErrorMessage(c.hr), c.text) << std::hex << c.hr;
  // Access denied wrapped in facility 7 is the same code as E_ACCESSDENIED, so both find one text.
  EXPECT_EQ(win::HRESULT_FROM_WIN32(win::ERROR_ACCESS_DENIED), win::E_ACCESSDENIED);
  // Wrapping zero gives success, not a failure code.
  EXPECT_EQ(win::HRESULT_FROM_WIN32(0), win::S_OK);
}

}  // namespace
}  // namespace win
