// Starting programs is kernel32's own; a test may record the command lines instead of guessing from
// what ran. A program for the person is started through CreateProcess, as WinExec starts it (the same
// command line, unsplit: the system reads it as WinExec has it read), with the installation folder as
// its current directory, which WinExec cannot give; where this process is elevated and the desktop's
// shell is not, with the shell as its parent, so that it runs with the shell's token.
#include "win/process.h"

#include <vector>

#include "win/win32/start_process.h"

#include "win/win32/windows_api.h"

namespace win {
namespace {

std::vector<std::string>* recorded_command_lines = nullptr;  // see RecordWinExecForTests

constexpr UINT kStarted = 33;  // WinExec's answer for a program that started
constexpr ::DWORD kReadyWait = 30000;

// WinExec's answer for a CreateProcess that failed: the system's error when it is below 32, else 11.
UINT StartError() {
  ::DWORD error = ::GetLastError();
  return error < 32 ? static_cast<UINT>(error) : 11;
}

// Whether the process runs with an administrator's full token; `unknown` when its token cannot be read.
bool Elevated(::HANDLE process, bool unknown) {
  ::HANDLE token = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return unknown;
  ::TOKEN_ELEVATION elevation{};
  ::DWORD size = 0;
  bool read = ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
  ::CloseHandle(token);
  return read ? elevation.TokenIsElevated != 0 : unknown;
}

// The desktop's shell process, opened to start a child from; null when there is none (no shell window,
// as on a server core or a headless Wine) or it may not be opened.
::HANDLE OpenShellProcess() {
  ::HWND shell = ::GetShellWindow();
  ::DWORD id = 0;
  if (!shell || !::GetWindowThreadProcessId(shell, &id) || id == 0) return nullptr;
  return ::OpenProcess(PROCESS_CREATE_PROCESS | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
}

UINT Create(const std::string& command_line, UINT show_command, const std::string& current_directory,
            ::STARTUPINFOA& startup, ::DWORD flags) {
  startup.dwFlags |= STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<::WORD>(show_command);
  std::string line = command_line;  // CreateProcessA may write into the line it is given
  ::PROCESS_INFORMATION started{};
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        current_directory.empty() ? nullptr : current_directory.c_str(), &startup, &started))
    return StartError();
  ::WaitForInputIdle(started.hProcess, kReadyWait);
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return kStarted;
}

}  // namespace

namespace win32 {

UINT StartDirect(const std::string& command_line, UINT show_command, const std::string& current_directory) {
  ::STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  return Create(command_line, show_command, current_directory, startup, 0);
}

UINT StartAsChildOf(void* parent, const std::string& command_line, UINT show_command,
                    const std::string& current_directory) {
  ::SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<::LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return StartError();
  ::HANDLE parent_process = parent;
  UINT result;
  if (!::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent_process,
                                   sizeof parent_process, nullptr, nullptr)) {
    result = StartError();
  } else {
    ::STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = attributes;
    result = Create(command_line, show_command, current_directory, startup.StartupInfo,
                    EXTENDED_STARTUPINFO_PRESENT);
  }
  ::DeleteProcThreadAttributeList(attributes);
  return result;
}

}  // namespace win32

void RecordWinExecForTests(std::vector<std::string>* record) { recorded_command_lines = record; }

UINT WinExec(const std::string& command_line, UINT show_command) {
  if (recorded_command_lines) {
    // Tests run under Wine without a display: what would open a window is recorded, not started.
    recorded_command_lines->push_back(command_line);
    return kStarted;
  }
  return ::WinExec(command_line.c_str(), show_command);
}

UINT StartForSignedInUser(const std::string& command_line, UINT show_command,
                          const std::string& current_directory) {
  if (recorded_command_lines) {
    recorded_command_lines->push_back(command_line);
    return kStarted;
  }
  ::HANDLE shell = OpenShellProcess();
  // A shell whose rights cannot be read counts as elevated: the program then starts as it always did.
  const StartSituation situation{Elevated(::GetCurrentProcess(), false), shell != nullptr,
                                 shell && Elevated(shell, true)};
  // A start through the shell that fails is reported as it is: trying again with our own token would
  // hand the program the rights the shell's road was there to withhold.
  UINT result = ChooseStartRoute(situation) == StartRoute::kAsShellChild
                    ? win32::StartAsChildOf(shell, command_line, show_command, current_directory)
                    : win32::StartDirect(command_line, show_command, current_directory);
  if (shell) ::CloseHandle(shell);
  return result;
}

}  // namespace win
