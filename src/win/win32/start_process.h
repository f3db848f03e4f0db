// The two ways the Windows program starts a program for the person (process.h's StartForSignedInUser
// picks one). Both take the command line whole, as WinExec does, and answer as it does; both block
// until the program is ready for input (at most 30 seconds), as WinExec does, and run no handlers.
#pragma once

#include <string>

#include "win/types.h"

namespace win::win32 {

// With this process's token, as WinExec starts it, in `current_directory`.
UINT StartDirect(const std::string& command_line, UINT show_command, const std::string& current_directory);

// As a child of `parent` (a process handle opened with PROCESS_CREATE_PROCESS): the program gets that
// process's token, and so its rights, and is listed as its child.
UINT StartAsChildOf(void* parent, const std::string& command_line, UINT show_command,
                    const std::string& current_directory);

}  // namespace win::win32
