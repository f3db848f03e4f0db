// Starting a program without waiting for it, as WinExec does. Blocks only until the program has
// started (or failed to); runs no handlers.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace win {

enum : UINT { SW_HIDE = 0, SW_SHOWNORMAL = 1 };

// Starts a command line without waiting for the program. The program is the first token: quoted
// ("C:\Program Files\x.exe" args) or unquoted, where an unquoted path with spaces is tried Windows-style
// from the shortest prefix that names an existing file. The emulation maps it to the host; there native
// executables and scripts run directly with the rest of the line split into arguments Windows-style,
// and PE images run through wine when it is installed. Returns a value above 31 on success, else
// ERROR_FILE_NOT_FOUND (2), ERROR_PATH_NOT_FOUND (3) or 11 (bad format), as WinExec does.
UINT WinExec(const std::string& command_line, UINT show_command);

// Starts a program for the person signed in, as WinExec starts it (the same command line, show state
// and answers), with `current_directory` as the program's current directory. Where this process runs
// elevated and the desktop's shell does not, the program is started as the shell's child and so runs
// with the shell's rights, not this process's (ChooseStartRoute says when).
UINT StartForSignedInUser(const std::string& command_line, UINT show_command,
                          const std::string& current_directory);

// What decides how a program for the person starts.
struct StartSituation {
  bool elevated;        // this process runs with an administrator's full rights
  bool shell_found;     // the desktop's shell process is there and may be started from
  bool shell_elevated;  // that shell runs elevated too (or its rights cannot be read)
};
enum class StartRoute {
  kAsShellChild,  // a child of the shell: the shell's token, not ours
  kDirect,        // as WinExec starts it: our token, which then gives nothing away
};
// Through the shell only when that hands the program fewer rights than ours: we are elevated and the
// shell is found and not elevated. Not elevated, there is nothing to give away; without a shell, or
// with one as elevated as we are (Wine gives every process the same token), the program starts as
// WinExec starts it.
StartRoute ChooseStartRoute(const StartSituation& situation);

// Test hook: while `record` is set, every WinExec and StartForSignedInUser call first appends the
// command line it was given, whether or not a program then starts (on Windows, whose tests run without
// a display, none starts then). Null stops the recording.
void RecordWinExecForTests(std::vector<std::string>* record);

}  // namespace win
