// The registry store's hive files: what a change leaves of a hand-written hive, hives edited or broken
// behind the calls, file permissions of an ordinary user, writers racing each other and writers killed
// in the middle of a change, and the seeding of the shell folders.
#include "win/posix/registry.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>

#include "support/registry_reader.h"
#include "support/temp_root.h"
#include "support/unprivileged.h"
#include "win/posix/system_root.h"
#include "win/registry.h"

namespace win {
namespace {

using testing_support::ReadRegValue;
using testing_support::TempRoot;

// Stores the four bytes of `number` in memory order with type REG_DWORD.
LONG SetDword(HKEY key, const std::string& name, DWORD number) {
  return RegSetValueExA(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

// Turns a value that exists but is not a four-byte REG_DWORD into ERROR_BADDB, so a caller
// comparing numbers never counts a wrongly typed value as a match.
LONG GetDword(HKEY key, const std::string& name, DWORD& number) {
  DWORD size = sizeof number;
  DWORD type = 0;
  LONG result = RegQueryValueExA(key, name, &type, reinterpret_cast<BYTE*>(&number), &size);
  if (result == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof number)) return ERROR_BADDB;
  return result;
}

// A failure is only an expectation here, so the test goes on and gets a null key back.
HKEY CreateKey(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(root, path, KEY_ALL_ACCESS, &key, nullptr), ERROR_SUCCESS);
  return key;
}

// Names of the writers' temporary files left beside the hive.
std::vector<std::string> Leftovers(const std::string& folder) {
  // A folder that cannot be opened yields an empty list, which the tests read as no leftovers.
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = dir ? readdir(dir) : nullptr) {
    if (std::strstr(entry->d_name, ".tmp-")) names.push_back(entry->d_name);
  }
  if (dir) closedir(dir);
  return names;
}

// Appends the closing zero that REG_SZ data carries; the hive writes the "..." form only for data
// that ends in exactly one zero.
std::string Sz(const std::string& text) { return text + '\0'; }

// Passes the string's bytes unchanged, so data built with an explicit length keeps its inner
// zeros.
LONG Set(HKEY key, const std::string& name, DWORD type, const std::string& data) {
  return RegSetValueExA(key, name, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

// Each test gets its own TempRoot, and the two hive paths are files in its host folder.
class RegistryPosixTest : public testing::Test {
 protected:
  std::string SystemHive() const { return root_.host() + "/system.reg"; }
  std::string UserHive() const { return root_.host() + "/user.reg"; }

  TempRoot root_;
};

// Keys and values are stored as regedit writes them, in the hive of their root, parents included.
TEST_F(RegistryPosixTest, ChangesAreStoredInTheHiveAsRegeditText) {
  // Creating three levels at once also stores the two parents, each as a header with no values, as
  // the expected text shows.
  HKEY key = CreateKey(HKEY_LOCAL_MACHINE, "Software\\vnta\\Sub");
  ASSERT_EQ(Set(key, "name", REG_SZ, Sz("value")), ERROR_SUCCESS);
  // The empty name is the default value, written as @.
  ASSERT_EQ(SetDword(key, "", 1), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(TempRoot::ReadFile(SystemHive()),
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\vnta]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\vnta\\Sub]\r\n"
            "\"name\"=\"value\"\r\n"
            "@=dword:00000001\r\n"
            "\r\n");
}

// A name reached in another case keeps the case it was first written with, in the hive's text.
TEST_F(RegistryPosixTest, NamesKeepTheCaseTheyWereFirstWrittenWith) {
  // The non-ASCII byte exercises case folding in the hive's codepage, where the test treats \xc9
  // as the capital of \xe9.
  HKEY key = CreateKey(HKEY_CURRENT_USER, "Software\\Caf\xe9");
  ASSERT_EQ(Set(key, "Install Dir", REG_SZ, Sz("1")), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The uppercased path reaches the same key, and the new child takes the stored parent spelling,
  // not this one.
  ASSERT_EQ(RegCloseKey(CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\CAF\xc9\\Child")), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\caf\xe9", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // Setting through another case matches the existing value and replaces only its type and data,
  // keeping the name as first written.
  ASSERT_EQ(Set(key, "INSTALL DIR", REG_SZ, Sz("2")), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  std::string text = TempRoot::ReadFile(UserHive());
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Caf\xe9]\r\n\"Install Dir\"=\"2\"\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Caf\xe9\\Child]\r\n"), std::string::npos) << text;
  // Neither uppercase spelling may appear anywhere in the file.
  EXPECT_EQ(text.find("INSTALL"), std::string::npos);
  EXPECT_EQ(text.find("CAF"), std::string::npos);
}

// A refused call leaves every byte of the hive file as it was.
TEST_F(RegistryPosixTest, RefusedCallsLeaveTheHiveFileAlone) {
  HKEY key = CreateKey(HKEY_LOCAL_MACHINE, "Software\\vnta");
  ASSERT_EQ(Set(key, "kept", REG_SZ, Sz("yes")), ERROR_SUCCESS);
  HKEY read_only = nullptr, out = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\vnta", KEY_READ, &read_only), ERROR_SUCCESS);
  // The snapshot is taken after the one successful write, so every call below must leave the file
  // exactly as it is.
  const std::string hive = TempRoot::ReadFile(SystemHive());
  // The doubled backslash makes an empty key name between the separators.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "a\\\\b", KEY_READ, &out, nullptr), ERROR_BAD_PATHNAME);
  // A line break in a key or value name would break the line structure of the text, so it is
  // refused.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "a\nb", KEY_READ, &out, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Set(key, "a\r\nb", REG_SZ, Sz("x")), ERROR_INVALID_PARAMETER);
  // A handle opened with KEY_READ cannot write, even to a key that exists.
  EXPECT_EQ(Set(read_only, "x", REG_SZ, Sz("x")), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExA(read_only, "new", KEY_READ, &out, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(key, "none"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(TempRoot::ReadFile(SystemHive()), hive);
  for (HKEY open : {key, read_only}) EXPECT_EQ(RegCloseKey(open), ERROR_SUCCESS);
}

// What an ordinary user gets from each call, in one line.
std::string TryEverything() {
  // Results are decimal codes: 0 is success and 5 is ERROR_ACCESS_DENIED, as the expectations
  // below spell out.
  auto code = [](LONG result) { return std::to_string(result); };
  HKEY key = nullptr;
  // Opening an existing key with KEY_ALL_ACCESS is refused because the machine hive cannot be
  // written.
  std::string out =
      "create=" + code(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", KEY_ALL_ACCESS, &key, nullptr));
  // Creating a new subkey changes the file even when only read access is asked for.
  out +=
      " create-read=" + code(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\new", KEY_READ, &key, nullptr));
  out += " set=" + code(SetDword(HKEY_LOCAL_MACHINE, "x", 1));
  // Reading needs only read permission on the file, so this open succeeds in every case.
  LONG open = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", KEY_READ, &key);
  out += " open-read=" + code(open);
  DWORD number = 0;
  if (open == ERROR_SUCCESS) {
    // Reads back the 7 the test stored before handing the folder over.
    LONG query = GetDword(key, "kept", number);
    out += " query=" + code(query) + "," + std::to_string(number);
  }
  // user.reg is a separate file in the same folder, so this result depends on whether the folder
  // itself is writable.
  out += " user-set=" + code(SetDword(HKEY_CURRENT_USER, "x", 1));
  return out;
}

TEST(RegistryPermissionTest, AnOrdinaryUserCannotWriteAHiveFileItMayNotWrite) {
  struct Case {
    const char* what;
    bool needs_root;
    std::function<void(const std::string& root)> arrange;
    // Expected user-set code: 0 when only system.reg is blocked, 5 when the folder is read-only.
    const char* user_set;
  } cases[] = {
      {"read-only hive file", false,
       [](const std::string& root) { chmod((root + "/system.reg").c_str(), 0444); }, "0"},
      {"hive owned by root in the user's folder", true,
       [](const std::string& root) { chown((root + "/system.reg").c_str(), 0, 0); }, "0"},
      {"read-only folder", false, [](const std::string& root) { chmod(root.c_str(), 0555); }, "5"},
  };
  for (const auto& c : cases) {
    // Giving a file to uid 0 needs root, so that case is skipped for other users.
    if (c.needs_root && !testing_support::RunningAsRoot()) continue;
    TempRoot root;
    HKEY key = CreateKey(HKEY_LOCAL_MACHINE, "Software");
    ASSERT_EQ(SetDword(key, "kept", 7), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    std::string hive = root.host() + "/system.reg";
    const std::string before = TempRoot::ReadFile(hive);
    // The case's change runs after the hand-over, so the unprivileged user meets exactly that
    // owner or mode.
    testing_support::GiveToUnprivilegedUser(root.host());
    c.arrange(root.host());

    EXPECT_EQ(testing_support::RunUnprivileged(TryEverything),
              std::string("create=5 create-read=5 set=5 open-read=0 query=0,7 user-set=") + c.user_set)
        << c.what;
    EXPECT_EQ(TempRoot::ReadFile(hive), before) << c.what;
    // A refused write must not leave a temporary file behind either.
    EXPECT_TRUE(Leftovers(root.host()).empty()) << c.what;
  }
}

// A disk that fills up in the middle of a change: the call says so and the hive stays as it was.
TEST_F(RegistryPosixTest, FullDiskRefusesTheChangeAndKeepsTheHive) {
  HKEY key = CreateKey(HKEY_LOCAL_MACHINE, "Software\\vnta");
  ASSERT_EQ(SetDword(key, "kept", 7), ERROR_SUCCESS);
  const std::string before = TempRoot::ReadFile(SystemHive());
  testing_support::GiveToUnprivilegedUser(root_.host());

  std::string seen = testing_support::RunUnprivileged([key] {
    // With SIGXFSZ ignored, passing the size limit makes the write fail instead of killing the
    // process.
    signal(SIGXFSZ, SIG_IGN);
    // A 4096-byte file size limit: the 100000-byte value, written as a hex list of about three
    // characters per byte, cannot fit.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string big(100000, 'x');
    LONG result = RegSetValueExA(key, "big", REG_BINARY, reinterpret_cast<const BYTE*>(big.data()),
                                 static_cast<DWORD>(big.size()));
    // Both the returned code and the last error must report the full disk.
    return std::to_string(result) + "," + std::to_string(GetLastError());
  });
  EXPECT_EQ(seen, std::to_string(ERROR_DISK_FULL) + "," + std::to_string(ERROR_DISK_FULL));
  EXPECT_EQ(TempRoot::ReadFile(SystemHive()), before);
  EXPECT_TRUE(Leftovers(root_.host()).empty());
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// A rewritten hive keeps the permissions it had, whatever the writer's umask (a machine hive shared
// with a group stays writable by the group).
TEST_F(RegistryPosixTest, RewritingAHiveKeepsItsPermissions) {
  HKEY key = CreateKey(HKEY_LOCAL_MACHINE, "Software\\vnta");
  // Group-writable mode; an umask of 022 on a newly created file would drop the group write bit.
  ASSERT_EQ(chmod(SystemHive().c_str(), 0664), 0);
  mode_t old_mask = umask(022);
  EXPECT_EQ(SetDword(key, "changed", 1), ERROR_SUCCESS);
  umask(old_mask);
  struct stat st;
  ASSERT_EQ(stat(SystemHive().c_str(), &st), 0);
  // The mask keeps the permission bits, including setuid, setgid and sticky, and drops the file
  // type bits.
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// Two processes change the same key at the same time; every change lands.
TEST_F(RegistryPosixTest, ConcurrentWritersLoseNoChange) {
  constexpr int kWriters = 2;
  constexpr int kValuesEach = 200;
  HKEY key = CreateKey(HKEY_LOCAL_MACHINE, "Software\\vnta");
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // The pipe is a start gate: each child blocks in read until every write end is closed, so both
  // writers start together.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  pid_t writers[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      // The child closes its own copy of the write end, or its read would never see end of file.
      close(start[1]);
      char go;
      // Exit codes 2 to 4 tell which step failed when the parent checks the status.
      if (read(start[0], &go, 1) != 0) _exit(2);  // released when the parent closes its end
      HKEY mine = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\vnta", KEY_SET_VALUE, &mine) != ERROR_SUCCESS)
        _exit(3);
      for (int i = 0; i < kValuesEach; ++i) {
        if (SetDword(mine, "w" + std::to_string(w) + "-" + std::to_string(i), static_cast<win::DWORD>(i)) !=
            ERROR_SUCCESS)
          _exit(4);
      }
      _exit(0);
    }
  }
  close(start[0]);
  // Closing both ends only after every fork releases all writers at once.
  close(start[1]);
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\vnta", KEY_READ, &key), ERROR_SUCCESS);
  int found = 0;
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kValuesEach; ++i) {
      DWORD number = 0;
      if (GetDword(key, "w" + std::to_string(w) + "-" + std::to_string(i), number) == ERROR_SUCCESS &&
          number == static_cast<DWORD>(i))
        ++found;
    }
  }
  // 2 writers times 200 values gives 400; any update lost between one writer's read and its
  // rewrite would lower the count.
  EXPECT_EQ(found, kWriters * kValuesEach);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// A writer killed at random moments: afterwards the hive always reads, and holds at least every change
// the writer had seen succeed. Goes on until enough kills have landed in the middle of a write (a
// temporary file left behind), and checks the next writer clears those.
TEST_F(RegistryPosixTest, KilledWriterLeavesAWholeHiveWithEveryFinishedChange) {
  // 32 names are reused round-robin, so each kill tends to land while a value already on file is
  // being overwritten.
  constexpr int kNames = 32;
  constexpr int kMidWriteKillsWanted = 20;
  constexpr int kMaxKills = 2000;
  HKEY key = CreateKey(HKEY_LOCAL_MACHINE, "Software\\vnta");
  // A fixed seed gives the same sequence of sleep times on every run.
  std::mt19937 random(12345);
  std::map<int, DWORD> acknowledged;  // name -> last number the writer reported written
  DWORD counter = 0;
  int kills = 0, mid_write = 0;

  // Stops after 20 kills in the middle of a write, or after 2000 kills in all if they seldom hit a
  // write.
  while (mid_write < kMidWriteKillsWanted && kills < kMaxKills) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // Each child starts numbering after the last number seen, so stored numbers only grow.
    DWORD first = counter;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(report[0]);
      for (DWORD n = first;; ++n) {
        if (SetDword(key, "v" + std::to_string(n % kNames), n) != ERROR_SUCCESS) _exit(2);
        // A number is reported only after its Set has returned success.
        if (write(report[1], &n, sizeof n) != sizeof n) _exit(3);
      }
    }
    close(report[1]);
    // Sleeps between 0 and 20 ms before the kill, so kills land at varied points in a write.
    usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
    // SIGKILL gives the writer no chance to clean up its temporary file.
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child exits on its own only when a call fails, so a normal exit status fails the test.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed with status " << status;
    ++kills;
    DWORD n;
    // The parent closed its write end and the child is dead, so read ends at end of file.
    // Four-byte pipe writes are not split, so each read is one whole number.
    while (read(report[0], &n, sizeof n) == sizeof n) {
      acknowledged[n % kNames] = n;
      counter = n + 1;
    }
    close(report[0]);
    // A write may have finished without being reported; never reuse its number.
    counter += 1;
    // A temporary file left beside the hive means the kill hit a write.
    if (!Leftovers(root_.host()).empty()) ++mid_write;

    // At least rather than equal: a later write to the same name may have landed without being
    // reported.
    for (const auto& [name, number] : acknowledged) {
      DWORD stored = 0;
      // Every acknowledged name must still read back, which also shows the hive still parses.
      ASSERT_EQ(GetDword(key, "v" + std::to_string(name), stored), ERROR_SUCCESS) << "after kill " << kills;
      ASSERT_GE(stored, number) << "v" << name << " after kill " << kills;
    }
  }
  EXPECT_GE(mid_write, kMidWriteKillsWanted)
      << "only " << mid_write << " of " << kills << " kills hit a write";

  // One write from this process after the kills must clear the killed writers' temporary files.
  ASSERT_EQ(SetDword(key, "after", 1), ERROR_SUCCESS);
  EXPECT_TRUE(Leftovers(root_.host()).empty());
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// A hand-written hive with every kind of value; one value changes through the calls and every other
// byte of the file stays as it was.
TEST_F(RegistryPosixTest, ChangingOneValueKeepsEveryOtherByteOfTheHive) {
  // Covers each text form: quoted with escapes, dword, hex, hex(2), hex(7), and hex(1) data with
  // no closing zero.
  const std::string before =
      "REGEDIT4\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\Software]\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\vnta]\r\n"
      "@=\"default \\\"quoted\\\"\"\r\n"
      "\"installdir\"=\"C:\\\\Program Files\\\\Vantiro\"\r\n"
      "\"Caf\xe9\"=\"cr\xe8me \\\\ br\xfbl\xe9\\\"e\"\r\n"
      "\"Count\"=dword:0000002a\r\n"
      "\"Blob\"=hex:01,02,ff,00\r\n"
      "\"Path\"=hex(2):25,53,59,53,25,5c,61,00\r\n"
      "\"Multi\"=hex(7):61,00,62,00,00\r\n"
      "\"Odd\"=hex(1):61,62\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Zeta]\r\n"
      "\"z\"=\"last\"\r\n"
      "\r\n";
  TempRoot::WriteFile(SystemHive(), before);

  HKEY key = nullptr;
  // Opening in another case than the file's spelling still finds the key.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\VNTA", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  struct Expected {
    const char* name;
    DWORD type;
    std::string data;
  } expected[] = {
      {"", REG_SZ, Sz("default \"quoted\"")},
      {"INSTALLDIR", REG_SZ, Sz("C:\\Program Files\\Vantiro")},
      {"caf\xc9", REG_SZ, Sz("cr\xe8me \\ br\xfbl\xe9\"e")},
      {"Count", REG_DWORD, std::string("\x2a\0\0\0", 4)},
      {"Blob", REG_BINARY, std::string("\x01\x02\xff\x00", 4)},
      {"Path", REG_EXPAND_SZ, Sz("%SYS%\\a")},
      {"Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
      {"Odd", REG_SZ, "ab"},
  };
  for (const auto& e : expected) {
    auto value = ReadRegValue(HKEY_LOCAL_MACHINE, "software\\VNTA", e.name);
    ASSERT_TRUE(value) << e.name;
    EXPECT_EQ(value->type, e.type) << e.name;
    EXPECT_EQ(value->bytes, e.data) << e.name;
  }

  // The new data holds backslashes and quotes, so the rewritten line must escape them.
  ASSERT_EQ(Set(key, "installdir", REG_SZ, Sz("D:\\Apps\\\"V\"")), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Only the installdir line may change; the order of values, the hex(1) form of Odd and the
  // lowercase hex digits must all survive the rewrite.
  std::string after = before;
  std::string old_line = "\"installdir\"=\"C:\\\\Program Files\\\\Vantiro\"";
  after.replace(after.find(old_line), old_line.size(), "\"installdir\"=\"D:\\\\Apps\\\\\\\"V\\\"\"");
  EXPECT_EQ(TempRoot::ReadFile(SystemHive()), after);
}

TEST_F(RegistryPosixTest, KeyRemovedFromTheFileBehindAnOpenHandle) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Gone", KEY_ALL_ACCESS, &key, nullptr),
            ERROR_SUCCESS);
  // Rewrites the file without Software\Gone while the handle is still open.
  TempRoot::WriteFile(UserHive(), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\r\n");
  // The handle's key is looked up again in the file, so both writing and reading report
  // ERROR_KEY_DELETED and the file is left untouched.
  EXPECT_EQ(Set(key, "x", REG_SZ, Sz("x")), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(TempRoot::ReadFile(UserHive()), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\r\n");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryPosixTest, MalformedHiveIsReportedAndNeverRewritten) {
  const std::string broken =
      "REGEDIT4\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\Software]\r\n"
      "\"good\"=\"1\"\r\n"
      "\"bad\"=hex:0g\r\n";
  TempRoot::WriteFile(SystemHive(), broken);

  HKEY key = nullptr;
  testing::internal::CaptureStderr();
  LONG create = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\vnta", KEY_ALL_ACCESS, &key, nullptr);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(create, ERROR_BADDB);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BADDB));
  // The message has the form "<hive path>:<line>: <reason>" and goes to stderr.
  EXPECT_EQ(said, SystemHive() + ":5: bad hex byte '0g'\n");

  testing::internal::CaptureStderr();
  // Every later call on that root fails the same way, because the file is read again for each one;
  // that output is captured and dropped.
  EXPECT_EQ(Set(HKEY_LOCAL_MACHINE, "x", REG_SZ, Sz("x")), ERROR_BADDB);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", KEY_READ, &key), ERROR_BADDB);
  EXPECT_EQ(RegQueryValueExA(HKEY_LOCAL_MACHINE, "x", nullptr, nullptr, nullptr), ERROR_BADDB);
  testing::internal::GetCapturedStderr();
  // A failed parse never leads to the broken file being replaced.
  EXPECT_EQ(TempRoot::ReadFile(SystemHive()), broken);

  // The other hive is unaffected.
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\vnta", KEY_ALL_ACCESS, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// The shell-folder values the root is seeded with: a fresh root has them; seeding again fills only
// what is missing, keeps what the user set, and leaves a complete hive byte for byte as it was.
TEST_F(RegistryPosixTest, SeedingFillsOnlyMissingShellFolders) {
  const std::string shell_folders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  // The profile folder that seeded values are built from.
  const std::string profile = "C:\\users\\" + ProfileUserName() + "\\";
  auto value = [&](const std::string& name) {
    auto read = ReadRegValue(HKEY_CURRENT_USER, shell_folders, name);
    // An absent value and a non-REG_SZ value both show as "(missing)".
    return read && read->type == REG_SZ ? read->text() : "(missing)";
  };
  // A fresh root was already seeded when it was set up.
  EXPECT_EQ(value("Desktop"), profile + "Desktop");

  // The user's own Desktop is spelled in lowercase, so seeding must match names without regard to
  // case.
  TempRoot::WriteFile(UserHive(), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + shell_folders +
                                      "]\r\n\"desktop\"=\"D:\\\\Mine\"\r\n\r\n");
  ASSERT_TRUE(SeedUserShellFolders());
  EXPECT_EQ(value("Desktop"), "D:\\Mine");
  EXPECT_EQ(value("Start Menu"), profile + "Start Menu");

  const std::string seeded = TempRoot::ReadFile(UserHive());
  // With nothing missing, a second seeding leaves every byte as it was.
  ASSERT_TRUE(SeedUserShellFolders());
  EXPECT_EQ(TempRoot::ReadFile(UserHive()), seeded);

  // With user.reg removed, seeding writes both values into a new file.
  std::remove(UserHive().c_str());
  ASSERT_TRUE(SeedUserShellFolders());
  EXPECT_EQ(value("Desktop"), profile + "Desktop");
  EXPECT_EQ(value("Start Menu"), profile + "Start Menu");
}

}  // namespace
}  // namespace win
