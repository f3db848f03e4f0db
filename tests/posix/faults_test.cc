// Faults met for real: a disk that fills up during the transfer (a file-size limit on the process), and
// "Install to:" texts a person can type that are empty, relative, too long, forbidden or pointing
// elsewhere, plus links planted in the installation folder. Whatever happens, nothing of the product is
// lost, nothing is written outside the system root, and no link is written through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "setup/Unit1.h"
#include "setup/move_record.h"
#include "setup/unit2.h"
#include "support/child_process.h"
#include "support/installer_harness.h"
#include "support/loopback_server.h"
#include "support/process_state.h"
#include "support/registry_reader.h"
#include "support/scoped_env.h"
#include "win/codepage.h"
#include "win/posix/system_root.h"
#include "win/registry.h"
#include "win/system_root.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InstallerHarness;
using testing_support::kCopyFailedText;
using testing_support::kInstalledNames;
using testing_support::TempRoot;

// Sets the product key's "installdir", as an earlier or a concurrent run would.
void WriteInstallDir(const std::string& text) {
  win::HKEY key = nullptr;
  ASSERT_EQ(
      win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, "Software\\vnta", win::KEY_ALL_ACCESS, &key, nullptr),
      win::ERROR_SUCCESS);
  std::string data = text + '\0';
  EXPECT_EQ(
      win::RegSetValueExA(key, "installdir", win::REG_SZ, reinterpret_cast<const win::BYTE*>(data.data()),
                          static_cast<win::DWORD>(data.size())),
      win::ERROR_SUCCESS);
  win::RegCloseKey(key);
}

// Hidden temporary copies (".name.tmp-...") left in `folder`.
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos)
      found.push_back(entry.path().filename().string());
  return found;
}

// Every folder under `top`, recursively (host paths).
std::set<std::string> Folders(const std::string& top) {
  std::set<std::string> found;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_directory() && !it->is_symlink()) found.insert(it->path().string());
  return found;
}

// Runs `body` in a forked child whose files may not grow beyond `limit` bytes, so that writes fail
// with a full disk's error while this process keeps its own limits. Returns what `body` returned, or
// "child failed: ..." when the child did not finish normally (a crash, or SIGXFSZ not ignored).
std::string RunWithFileSizeLimit(rlim_t limit, const std::function<std::string()>& body) {
  return testing_support::RunInChild(body, [limit] {
    rlimit rl{limit, limit};
    return setrlimit(RLIMIT_FSIZE, &rl) == 0;
  });
}

// ---- a full disk

TEST(FullDisk, CopiesThatRunOutOfSpaceKeepTheirSource) {
  constexpr rlim_t kLimit = 64 * 1024;
  const std::string big(kLimit * 2, 'x');  // cannot be written under the limit
  struct Case {
    const char* big_file;  // the one shipped file larger than the limit
    bool install_fails;    // the main program's failure stops the install
  } cases[] = {
      {setup::kMainExecutable, true},
      {"vnhelp.doc", false},
      {setup::kUninstaller, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.big_file);
    InstallerHarness h;
    std::map<std::string, std::string> shipped;
    for (const auto& [name, content] : InstallerHarness::ProductFiles())
      shipped[name] = name == c.big_file ? big : content;
    TempRoot::WriteFile(h.source + "/" + c.big_file, big);
    h.InstallSkippingSignUp("C:\\Program Files\\Vantiro");
    h.AnswerBoxesThenExit();

    std::string outcome = RunWithFileSizeLimit(kLimit, [&h] {
      h.Run();
      std::string seen = setup::InstallFailed ? "failed" : "completed";
      for (const auto& box : h.boxes) seen += "|" + box.text;
      return seen;
    });

    const std::string dir = h.Host("C:\\Program Files\\Vantiro");
    const std::string windows = h.Host("C:\\windows");
    auto target = [&](const std::string& name) {
      return (name == setup::kUninstaller ? windows : dir) + "/" + name;
    };
    if (c.install_fails) {
      EXPECT_EQ(outcome, std::string("failed|") + kCopyFailedText);
      for (const auto& [name, content] : shipped) {
        EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name << " must stay in the source";
        EXPECT_FALSE(TempRoot::Exists(target(name))) << name;
      }
    } else {
      EXPECT_EQ(
          outcome,
          std::string("completed|These files could not be installed: ") + c.big_file +
              ".\r\rThey are still in C:\\Temp\\Setup, the folder setup was started from." +
              testing_support::kRecordKeptText +
              (c.big_file == std::string(setup::kUninstaller) ? testing_support::kNoUninstallerText : ""));
      for (const auto& [name, content] : shipped) {
        if (name == c.big_file) {
          EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content)
              << "the source of the failed copy stays";
          EXPECT_FALSE(TempRoot::Exists(target(name))) << "no half-written " << name;
        } else {
          EXPECT_FALSE(TempRoot::Exists(h.source + "/" + name)) << name << " moved";
          EXPECT_EQ(TempRoot::ReadFile(target(name)), content) << name;
        }
      }
    }
    EXPECT_TRUE(Leftovers(dir).empty());
    EXPECT_TRUE(Leftovers(windows).empty());
  }
}

// A disk too full for the new main program, under an earlier installation: the earlier installation
// stays whole and working (its files, the lists the person edited, the old document), and the product
// key points at it again unless another run has written the key since.
TEST(FullDisk, AFailedInstallationLeavesThePreviousOneWhole) {
  constexpr rlim_t kLimit = 64 * 1024;
  struct Case {
    const char* name;
    std::optional<std::string> before;  // "installdir" before the run
    std::optional<std::string> other;   // written by another run while the failure is shown
    std::optional<std::string> after;
  } cases[] = {
      {"an earlier value is put back", "C:\\Earlier\\Vantiro", std::nullopt, "C:\\Earlier\\Vantiro"},
      {"no earlier value: none again", std::nullopt, std::nullopt, std::nullopt},
      {"another run's value stays", "C:\\Earlier\\Vantiro", "C:\\Other\\Vantiro", "C:\\Other\\Vantiro"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerHarness h;
    const std::string dir = h.Host("C:\\Program Files\\Vantiro");
    std::vector<std::string> previous = kInstalledNames;
    previous.push_back("vantro.doc");
    for (const auto& name : previous) TempRoot::WriteFile(dir + "/" + name, "previous " + name);
    if (c.before) WriteInstallDir(*c.before);
    TempRoot::WriteFile(h.source + "/vantro.exe", std::string(kLimit * 2, 'x'));
    h.InstallSkippingSignUp("C:\\Program Files\\Vantiro");
    h.backend.When([] { return testing_support::OpenMessageBox() != nullptr; },
                   [&] {
                     if (c.other) WriteInstallDir(*c.other);
                     ui::HeadlessBackend::Click(testing_support::OpenMessageBox()->OkButton);
                   });
    std::string outcome = RunWithFileSizeLimit(kLimit, [&h] {
      h.Run();
      return std::string(setup::InstallFailed ? "failed" : "completed");
    });
    EXPECT_EQ(outcome, "failed");
    for (const auto& name : previous)
      EXPECT_EQ(TempRoot::ReadFile(dir + "/" + name), "previous " + name)
          << "the previous installation stays";
    auto installdir = testing_support::ReadRegValue(win::HKEY_LOCAL_MACHINE, "Software\\vnta", "installdir");
    if (c.after) {
      ASSERT_TRUE(installdir);
      EXPECT_EQ(installdir->type, win::REG_SZ);
      EXPECT_EQ(installdir->text(), *c.after);
    } else {
      EXPECT_FALSE(installdir) << installdir->text();
    }
    EXPECT_TRUE(Leftovers(dir).empty());
  }
}

// ---- a damaged user registry file

// The shell folders cannot be read from a damaged hive: that is no missing value (which would send the
// shortcuts to the drive's root) but an error naming the file and line, raised before anything is copied.
TEST(DamagedUserHive, IsAnErrorNamingTheFileAndLineBeforeAnythingIsCopied) {
  const std::string kShellFolders =
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\r\n";
  struct Case {
    const char* name;
    std::string damage;  // inserted after the shell folders' key line, or appended when that is ""
    const char* fault;   // as the error display shows it: a full stop after a letter, none after a quote
  } cases[] = {
      {"a line of garbage at the end", "", "expected a key, a value or a blank line."},
      {"a bad value among the shell folders", "\"Desktop\"=dword:xyz\r\n", "bad dword 'xyz'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerHarness h;
    const std::string hive = h.root.host() + "/user.reg";
    std::string text = TempRoot::ReadFile(hive);
    size_t at = c.damage.empty() ? text.size() : text.find(kShellFolders);
    ASSERT_NE(at, std::string::npos);
    if (!c.damage.empty()) at += kShellFolders.size();
    text.insert(at, c.damage.empty() ? "garbage line\r\n" : c.damage);
    int line =
        static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
    TempRoot::WriteFile(hive, text);

    h.InstallSkippingSignUp("C:\\Program Files\\Vantiro", /*desktop_icon=*/true);
    h.AnswerBox();
    h.backend.Then([] { ui::HeadlessBackend::CloseBox(setup::Form1); });
    testing::internal::CaptureStderr();
    EXPECT_EQ(h.Run(), 0);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(h.boxes.size(), 1u);
    EXPECT_EQ(h.boxes[0].text, "The registry file " + win::Utf8ToAnsi(hive) + " is damaged at line " +
                                   std::to_string(line) + ": " + c.fault);
    EXPECT_EQ(h.boxes[0].icon, ui::StockIcon::Error);
    for (const auto& [name, content] : InstallerHarness::ProductFiles())
      EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name;
    EXPECT_FALSE(TempRoot::Exists(h.Host("C:\\Program Files\\Vantiro")));
    EXPECT_FALSE(TempRoot::Exists(h.root.drive_c() + "/Vantiro.lnk")) << "no shortcut at the drive's root";
    EXPECT_FALSE(TempRoot::Exists(h.root.drive_c() + "/vantro.lnk"));
    EXPECT_EQ(TempRoot::ReadFile(hive), text) << "a damaged hive is never rewritten";
  }
}

// ---- a run again after an interrupted one

// An install killed while it removed the moved files from the source leaves some of them only in the
// installation folder, and its record of their moves. Running setup again must finish the job without
// losing those.
TEST(InterruptedInstall, RunningAgainKeepsTheFilesAlreadyMoved) {
  InstallerHarness h;
  const std::string dir = h.Host("C:\\Program Files\\Vantiro");
  std::vector<setup::ShippedTarget> targets;
  for (const auto& [name, content] : InstallerHarness::ProductFiles())
    targets.push_back(
        {name, (name == setup::kUninstaller ? "C:\\windows\\" : "C:\\Program Files\\Vantiro\\") + name});
  setup::MoveRecord record;
  record.Load("C:\\Temp\\Setup\\", targets);
  for (const auto& [name, target] : targets) {
    if (name == setup::kMainExecutable) continue;  // deleted from the source last: still there
    TempRoot::WriteFile(h.Host(target), TempRoot::ReadFile(h.source + "/" + name));
    fs::remove(h.source + "/" + name);
    setup::FileFingerprint print;
    ASSERT_TRUE(setup::FingerprintOf(target, print));
    record.Add({name, target, print});
  }
  ASSERT_TRUE(record.Save());
  h.InstallSkippingSignUp("C:\\Program Files\\Vantiro");
  h.AnswerBoxesThenExit();
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(h.boxes.empty());
  for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
    std::string target = (name == setup::kUninstaller ? h.Host("C:\\windows") : dir) + "/" + name;
    EXPECT_EQ(TempRoot::ReadFile(target), content) << name;
    EXPECT_FALSE(TempRoot::Exists(h.source + "/" + name)) << name;
  }
}

// ---- two installers at once

// Another installer (another process) in the middle of moving the same product: this one stops with the
// copy-failure message before it deletes anything, as it would a moment later with the sources gone.
TEST(TwoInstallers, OneMovingTheProductStopsTheOtherBeforeItDeletesAnything) {
  InstallerHarness h;
  const std::string dir = h.Host("C:\\Program Files\\Vantiro");
  for (const auto& name : kInstalledNames) TempRoot::WriteFile(dir + "/" + name, "previous " + name);
  h.InstallSkippingSignUp("C:\\Program Files\\Vantiro");
  h.AnswerBoxesThenExit();

  int other = open(h.source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  std::string outcome = RunWithFileSizeLimit(RLIM_INFINITY, [&h] {
    h.Run();
    std::string seen = setup::InstallFailed ? "failed" : "completed";
    for (const auto& box : h.boxes) seen += "|" + box.text;
    return seen;
  });
  close(other);

  EXPECT_EQ(outcome, std::string("failed|") + kCopyFailedText);
  for (const auto& name : kInstalledNames)
    EXPECT_EQ(TempRoot::ReadFile(dir + "/" + name), "previous " + name) << "the previous installation stays";
  for (const auto& [name, content] : InstallerHarness::ProductFiles())
    EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name << " stays in the source";
}

// Two installers of the same product started together, over a previous installation, many times: one
// completes, the other shows the copy-failure message, and every file is whole where it should be.
TEST(TwoInstallers, StartedTogetherTheyLoseNothing) {
  const std::string big(4 << 20, 'v');  // a main program that takes a moment to move
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    InstallerHarness h;
    const std::string dir = h.Host("C:\\Program Files\\Vantiro");
    for (const auto& name : kInstalledNames) TempRoot::WriteFile(dir + "/" + name, "previous " + name);
    std::map<std::string, std::string> shipped;
    for (const auto& [name, content] : InstallerHarness::ProductFiles())
      shipped[name] = name == setup::kMainExecutable ? big : content;
    TempRoot::WriteFile(h.source + "/vantro.exe", big);
    h.InstallSkippingSignUp("C:\\Program Files\\Vantiro");
    h.AnswerBoxesThenExit();

    pid_t installers[2];
    for (pid_t& pid : installers) {
      pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        h.Run();
        bool failed_as_told = h.boxes.size() == 1 && h.boxes[0].text == kCopyFailedText;
        _exit(!setup::InstallFailed && h.boxes.empty() ? 0 : setup::InstallFailed && failed_as_told ? 2 : 1);
      }
    }
    std::vector<int> codes;
    for (pid_t pid : installers) {
      int status = 0;
      waitpid(pid, &status, 0);
      codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    std::sort(codes.begin(), codes.end());
    // The one that moves second is told, or, when it reads the first one's record of moves before
    // that record goes, finds every file recorded as moved here and whole, and completes as well.
    EXPECT_TRUE(codes == (std::vector<int>{0, 2}) || codes == (std::vector<int>{0, 0}))
        << "one completes, the other is told or completes; exit codes " << codes[0] << ", " << codes[1];

    for (const auto& [name, content] : shipped) {
      std::string target = (name == setup::kUninstaller ? h.Host("C:\\windows") : dir) + "/" + name;
      EXPECT_EQ(TempRoot::ReadFile(target), content) << name << " arrived whole";
      EXPECT_FALSE(TempRoot::Exists(h.source + "/" + name)) << name << " left the source";
    }
    EXPECT_TRUE(Leftovers(dir).empty());
    if (HasFailure()) break;
  }
}

// ---- a start folder Windows cannot name

// Started in "Setup." beside a "Setup" that holds the same files: Windows would read the name as its
// sibling's. The installer stops with the copy-failure message and neither folder loses a file.
TEST(StrangeStartFolder, ANameWindowsWouldReadAsItsSiblingsTouchesNeither) {
  InstallerHarness h;
  const std::string odd = h.source + ".";
  fs::create_directories(odd);
  for (const auto& [name, content] : InstallerHarness::ProductFiles())
    TempRoot::WriteFile(odd + "/" + name, content);
  ASSERT_EQ(chdir(odd.c_str()), 0);
  testing_support::ForgetProcessState();  // the start directory is taken afresh from the host's
  h.InstallSkippingSignUp("C:\\Program Files\\Vantiro");
  h.AnswerBoxesThenExit();
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(setup::SourceDir, "C:\\Temp\\Setup.?\\");
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_EQ(h.boxes[0].text, kCopyFailedText);
  for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
    EXPECT_EQ(TempRoot::ReadFile(odd + "/" + name), content) << name;
    EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name << " of the sibling";
  }
  EXPECT_FALSE(TempRoot::Exists(h.Host("C:\\Program Files\\Vantiro") + "/vantro.exe"));
  ASSERT_EQ(chdir("/"), 0);
}

// ---- strange "Install to:" texts and planted links

// A folder outside the system root with a file and a folder that links point at. The system root is
// made inside it (TMPDIR), so a write that escapes the root by ".." lands here and is seen.
class Outside {
 public:
  Outside() {
    std::string pattern = (fs::temp_directory_path() / "setup-outside-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    TempRoot::WriteFile(file(), "outside file: keep me\n");
    TempRoot::WriteFile(folder() + "/inside.txt", "outside folder: keep me\n");
    tmpdir_.Set(path_);
  }
  ~Outside() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file() const { return path_ + "/outside-file"; }
  std::string folder() const { return path_ + "/outside-dir"; }

  // Everything here but the system root at `root`, with contents: it must never change.
  std::map<std::string, std::string> Snapshot(const std::string& root) const {
    std::map<std::string, std::string> seen;
    for (auto it = fs::recursive_directory_iterator(path_); it != fs::recursive_directory_iterator(); ++it) {
      if (it->path() == root) {
        it.disable_recursion_pending();
        continue;
      }
      seen[it->path().string()] = it->is_regular_file() ? TempRoot::ReadFile(it->path()) : "<folder>";
    }
    return seen;
  }
  std::map<std::string, std::string> Expected() const {
    return {{file(), "outside file: keep me\n"},
            {folder(), "<folder>"},
            {folder() + "/inside.txt", "outside folder: keep me\n"}};
  }

 private:
  std::string path_;
  testing_support::ScopedEnv tmpdir_{"TMPDIR"};
};

TEST(StrangeInstallDirectory, NoneCrashesLosesFilesOrWritesOutsideTheRoot) {
  const std::string kFails = "<the copy fails>";
  const std::string longest(245 - 3, 'v');  // with "\portslist.txt", 259 characters: still a Windows path
  struct Case {
    std::string typed;
    std::string installed;  // where the five files land, relative to drive_c; or kFails
  } cases[] = {
      {"C:\\..\\..\\..\\etc", "etc"},  // ".." stops at the drive's root
      {"C:\\" + longest, longest},
  };
  Outside outside;
  for (auto& c : cases) {
    SCOPED_TRACE("Install to: \"" + c.typed + "\"");
    InstallerHarness h;
    h.InstallSkippingSignUp(c.typed);
    h.AnswerBoxesThenExit();
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(outside.Snapshot(h.root.host()), outside.Expected())
        << "something was written outside the root";

    if (c.installed != kFails) {
      std::string folder = h.root.drive_c() + "/" + c.installed;
      std::replace(folder.begin(), folder.end(), '\\', '/');
      EXPECT_TRUE(h.boxes.empty());
      for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
        std::string target =
            name == setup::kUninstaller ? h.root.drive_c() + "/windows/" + name : folder + "/" + name;
        EXPECT_EQ(TempRoot::ReadFile(target), content) << name;
      }
    } else {
      ASSERT_EQ(h.boxes.size(), 1u);
      EXPECT_EQ(h.boxes[0].text, kCopyFailedText);
      for (const auto& [name, content] : InstallerHarness::ProductFiles())
        EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name << " must stay in the source";
    }
  }
}

// "Install to:" texts that cannot name a folder are refused when Install is pressed, with a message
// that says what is wrong; the options page stays and nothing is written, created or sent.
TEST(StrangeInstallDirectory, TextsThatCannotBeAFolderAreRefusedWithNothingWritten) {
  const std::string kFullPath = "Please enter the full path of a folder, such as C:\\Program Files\\Vantiro.";
  const std::string kForbidden =
      "A folder name cannot contain any of these characters: < > : \" | ? *\r\r" + kFullPath;
  const std::string kTooLong =
      "The path is too long: it can have at most 245 characters.\r\rPlease choose a shorter path.";
  std::string long_nested = "C:";
  while (long_nested.size() <= 300) long_nested += "\\abcdefghi";
  std::string very_long = "C:";
  while (very_long.size() <= 37000) very_long += "\\abcdefghi";
  struct Case {
    std::string typed;
    std::string message;
  } cases[] = {
      {"", kFullPath},  // would install into the current drive's root
      {"Vantiro", kFullPath},
      {"..\\escaped", kFullPath},
      {".", kFullPath},
      {"C:Vantiro", kFullPath},
      {"\\Vantiro", kFullPath},
      {"\\\\server", kFullPath},
      {"\\\\server\\share\\Vantiro",
       "Setup cannot reach the network folder \\\\server\\share: the computer or the shared folder is not "
       "there, or you may not use it.\r\r" +
           kFullPath},
      {"C:\\a<b>|c", kForbidden},
      {"C:\\a:b", kForbidden},
      {"C:\\tab\there", kForbidden},
      {"C:\\" + std::string(300, 'v'), kTooLong},
      {"C:\\" + std::string(243, 'v'), kTooLong},  // one character more than the longest that fits
      {long_nested, kTooLong},
      {very_long, kTooLong},
      {"C:\\Temp\\Setup\\readme.txt", "C:\\Temp\\Setup\\readme.txt is a file, not a folder.\r\r" + kFullPath},
      // Folders that cannot exist, which would pass on to fail at the copy and end setup.
      {"C:\\windows\\notepad.exe\\Vantiro",
       "C:\\windows\\notepad.exe is a file, not a folder.\r\r" + kFullPath},
      {"Q:\\Vantiro", "There is no drive Q: on this computer.\r\r" + kFullPath},
      {"C:\\con\\Vantiro",
       "\"con\" cannot be the name of a folder: Windows reserves it for a device.\r\r" + kFullPath},
      {"C:\\Vantiro2 ", "A folder name cannot end in a space or a full stop: \"Vantiro2 \".\r\r" + kFullPath},
      {"C:\\Trailing. .",
       "A folder name cannot end in a space or a full stop: \"Trailing. .\".\r\r" + kFullPath},
  };
  Outside outside;
  testing_support::LoopbackServer server("127.0.0.62", 9000);
  for (auto& c : cases) {
    SCOPED_TRACE("Install to: \"" + c.typed.substr(0, 60) + "\"");
    InstallerHarness h;
    h.SetHostsEntry("127.0.0.62", setup::kSignUpHost);
    std::set<std::string> folders_before = Folders(h.root.drive_c());
    h.AgreeWhenShown();
    h.Type([] { return setup::Form1->Edit1; }, c.typed);
    h.Click([] { return setup::Form1->BitBtn3; });
    h.AnswerBox();
    bool options_stay = false;
    h.backend.Then([&] {
      options_stay = !setup::Form1->Panel3->Visible() && setup::Form1->BitBtn3->IsReachable() &&
                     setup::Form1->Edit1->Focused() && setup::Form1->Edit1->Text() == c.typed;
      ui::HeadlessBackend::Click(setup::Form1->BitBtn2);  // Quit
    });
    EXPECT_EQ(h.Run(), 0);
    ASSERT_EQ(h.boxes.size(), 1u);
    EXPECT_EQ(h.boxes[0].text, c.message);
    EXPECT_EQ(h.boxes[0].caption, "Setup");
    EXPECT_TRUE(options_stay);
    EXPECT_EQ(TempRoot::ReadFile(h.root.host() + "/system.reg").find("vnta"), std::string::npos)
        << "no product key";
    EXPECT_EQ(Folders(h.root.drive_c()), folders_before) << "no folder made";
    for (const auto& [name, content] : InstallerHarness::ProductFiles())
      EXPECT_EQ(TempRoot::ReadFile(h.source + "/" + name), content) << name;
    EXPECT_EQ(outside.Snapshot(h.root.host()), outside.Expected());
  }
  EXPECT_FALSE(server.ConnectionPending()) << "no sign-up connection";
}

// Z: maps to the host's "/" by design, so a Z: path goes exactly where the host path says: the person's
// explicit choice. The installer lands there and nowhere else.
TEST(StrangeInstallDirectory, ZDriveInstallsAtTheHostPathItNames) {
  Outside outside;
  InstallerHarness h;
  std::string host = h.root.drive_c() + "/ViaZ";
  std::string typed = "Z:" + host;
  std::replace(typed.begin(), typed.end(), '/', '\\');
  h.InstallSkippingSignUp(typed);
  h.AnswerBoxesThenExit();
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(h.boxes.empty());
  for (const auto& name : kInstalledNames) EXPECT_TRUE(TempRoot::Exists(host + "/" + name)) << name;
  EXPECT_EQ(outside.Snapshot(h.root.host()), outside.Expected());
}

TEST(StrangeInstallDirectory, LinksInTheInstallationFolderAreReplacedNotWrittenThrough) {
  Outside outside;
  InstallerHarness h;
  const std::string dir = h.root.drive_c() + "/Program Files/Vantiro";
  const std::string profile = h.root.profile();
  const std::string desktop = profile + "/Desktop";
  const std::string start_menu = profile + "/Start Menu/Programs/Vantiro";
  fs::create_directories(dir);
  fs::create_directories(start_menu);
  // Links with the names the installer writes or deletes, pointing outside the root at a file and a
  // folder; and one with a name of its own, which must be left alone.
  const std::map<std::string, std::string> planted = {
      {dir + "/readme.txt", outside.file()},    // deleted as an old file, then copied
      {dir + "/vantro.doc", outside.file()},    // deleted as an old file only
      {dir + "/vnhelp.doc", outside.folder()},  // a folder link where a file is copied
      {dir + "/vantro.exe", outside.folder() + "/inside.txt"},
      {h.root.drive_c() + "/windows/uninst1.exe", outside.file()},
      {desktop + "/Vantiro.lnk", outside.file()},  // the shortcuts are written here
      {start_menu + "/ReadMe.lnk", outside.file()},
      {dir + "/Docs", outside.folder()},
  };
  for (const auto& [link, target] : planted) fs::create_symlink(target, link);

  h.InstallSkippingSignUp("C:\\Program Files\\Vantiro", /*desktop_icon=*/true);
  h.AnswerBoxesThenExit();
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(h.boxes.empty());
  EXPECT_EQ(outside.Snapshot(h.root.host()), outside.Expected()) << "a link was written through";

  for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
    std::string target =
        name == setup::kUninstaller ? h.root.drive_c() + "/windows/" + name : dir + "/" + name;
    EXPECT_FALSE(fs::is_symlink(target)) << name;
    EXPECT_EQ(TempRoot::ReadFile(target), content) << name;
    EXPECT_FALSE(TempRoot::Exists(h.source + "/" + name)) << name;
  }
  EXPECT_FALSE(TempRoot::Exists(dir + "/vantro.doc"));
  for (const std::string& shortcut : {desktop + "/Vantiro.lnk", start_menu + "/ReadMe.lnk"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shortcut))) << shortcut;
    EXPECT_EQ(TempRoot::ReadFile(shortcut).substr(0, 4), std::string("\x4c\0\0\0", 4)) << shortcut;
  }
  EXPECT_TRUE(fs::is_symlink(dir + "/Docs"));
}

// A folder link planted as the Start Menu's Vantiro folder is followed, as Windows follows a junction
// the user made: the shortcuts go where it points, and the link stays a link. (One planted as the
// installation folder is refused: folder_safety_test.cc.)
TEST(StrangeInstallDirectory, AFolderLinkPlantedAsTheStartMenuFolderIsFollowed) {
  InstallerHarness h;
  const std::string profile = h.root.profile();
  const std::string dir = h.root.drive_c() + "/Program Files/Vantiro";
  const std::string menu = profile + "/Start Menu/Programs/Vantiro";
  const std::string links_there = h.root.drive_c() + "/Elsewhere/Links";
  fs::create_directories(links_there);
  fs::create_symlink(links_there, menu);
  h.InstallSkippingSignUp("C:\\Program Files\\Vantiro");
  h.AnswerBoxesThenExit();
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(h.boxes.empty());
  EXPECT_TRUE(fs::is_symlink(menu));
  for (const auto& [name, content] : InstallerHarness::ProductFiles()) {
    if (name == setup::kUninstaller) continue;  // the Windows folder's
    EXPECT_EQ(TempRoot::ReadFile(dir + "/" + name), content) << name;
  }
  for (const char* link : {"Vantiro.lnk", "vnhelp.lnk", "ReadMe.lnk", "Uninstall.lnk"})
    EXPECT_TRUE(fs::is_regular_file(links_there + "/" + link)) << link;
}

}  // namespace
