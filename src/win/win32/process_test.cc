// The two ways the Windows program starts a program for the person, run for real with the system's
// command interpreter: each runs the command line whole in the folder given, and the one through the
// shell makes the program the child of the process it is handed (the token comes with it; Wine gives
// every process the same token, so only the parentage shows here).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "win/win32/start_process.h"

// The Windows headers come last, <windows.h> first among them, then the undef header (see
// undef_windows.h).
// clang-format off
#include <windows.h>
#include <tlhelp32.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace win::win32 {
namespace {

namespace fs = std::filesystem;

// The processes whose parent is `parent`, by their ids.
std::vector<::DWORD> ChildrenOf(::DWORD parent) {
  std::vector<::DWORD> children;
  ::HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ::PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (bool more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == parent) children.push_back(entry.th32ProcessID);
  ::CloseHandle(snapshot);
  return children;
}

// A pipe the started program reads until the test lets it go, so that it is still there when its
// parent is looked up.
struct HoldingPipe {
  std::string name = "\\\\.\\pipe\\setup-start-test-" + std::to_string(::GetCurrentProcessId());
  ::HANDLE pipe = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                     PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ~HoldingPipe() { ::CloseHandle(pipe); }
  // Waits for the program to open the pipe.
  bool Connected() {
    ::OVERLAPPED overlapped{};
    overlapped.hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool connected =
        ::ConnectNamedPipe(pipe, &overlapped) || ::GetLastError() == ERROR_PIPE_CONNECTED ||
        (::GetLastError() == ERROR_IO_PENDING && ::WaitForSingleObject(overlapped.hEvent, 30000) == 0);
    ::CloseHandle(overlapped.hEvent);
    return connected;
  }
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(StartProcess, BothWaysRunTheLineInTheFolderGivenTheOneThroughTheShellAsItsChild) {
  // A folder of this test's own (the suites run side by side in one prefix), with a space in its path.
  const std::string top = "C:\\start test " + std::to_string(::GetCurrentProcessId());
  const std::string folder = top + "\\Program Files";
  fs::create_directories(folder);
  // A stand-in for the desktop's shell: a process that does nothing until it is ended.
  ::STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  ::PROCESS_INFORMATION shell{};
  char shell_line[] = "cmd.exe /c exit";
  ASSERT_TRUE(::CreateProcessA(nullptr, shell_line, nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &shell));
  for (bool through_shell : {false, true}) {
    SCOPED_TRACE(through_shell ? "as the shell's child" : "direct");
    HoldingPipe hold;
    const std::string written = folder + (through_shell ? "\\shell.txt" : "\\direct.txt");
    // The folder's path has a space: quoted in the line, as the installer quotes its paths.
    const std::string line = "cmd.exe /c cd > \"" + written + "\" & type " + hold.name;
    const ::DWORD parent = through_shell ? shell.dwProcessId : ::GetCurrentProcessId();
    const ::DWORD other = through_shell ? ::GetCurrentProcessId() : shell.dwProcessId;
    const std::size_t before = ChildrenOf(parent).size(), others_before = ChildrenOf(other).size();
    const UINT result = through_shell ? StartAsChildOf(shell.hProcess, line, SW_HIDE, folder)
                                      : StartDirect(line, SW_HIDE, folder);
    ASSERT_GT(result, 31u);
    ASSERT_TRUE(hold.Connected());
    EXPECT_EQ(ChildrenOf(parent).size(), before + 1);
    EXPECT_EQ(ChildrenOf(other).size(), others_before);
    ::CloseHandle(hold.pipe);
    hold.pipe = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 300 && ReadText(written).empty(); ++i) ::Sleep(50);
    EXPECT_EQ(ReadText(written), folder + "\n");  // read as text: the line ends in "\n"
  }
  ::TerminateProcess(shell.hProcess, 0);
  ::CloseHandle(shell.hThread);
  ::CloseHandle(shell.hProcess);
  std::error_code ignored;
  fs::remove_all(top, ignored);
}

// A program that is not there fails either way with WinExec's answer, and nothing is started.
TEST(StartProcess, AMissingProgramFailsAsWinExecFails) {
  const std::string line = "\"C:\\missing start test.exe\"";
  EXPECT_EQ(StartDirect(line, SW_HIDE, "C:\\"), 2u);
  ::HANDLE self = ::OpenProcess(PROCESS_CREATE_PROCESS, FALSE, ::GetCurrentProcessId());
  EXPECT_EQ(StartAsChildOf(self, line, SW_HIDE, "C:\\"), 2u);
  ::CloseHandle(self);
}

}  // namespace
}  // namespace win::win32
