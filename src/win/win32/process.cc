// Starting programs is kernel32's own; a test may record the command lines instead of guessing from
// what ran.
#include "win/process.h"

#include "win/win32/windows_api.h"

namespace win {

static std::vector<std::string>* recorded_command_lines = nullptr;  // see RecordWinExecForTests

void RecordWinExecForTests(std::vector<std::string>* record) { recorded_command_lines = record; }

UINT WinExec(const std::string& command_line, UINT show_command) {
  if (recorded_command_lines) {
    // Tests run under Wine without a display: what would open a window is recorded, not started.
    recorded_command_lines->push_back(command_line);
    return 33;  // above 31: started
  }
  return ::WinExec(command_line.c_str(), show_command);
}

}  // namespace win
