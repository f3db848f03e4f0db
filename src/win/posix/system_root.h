// What the POSIX emulation adds to the system root: a host folder laid out like a Wine prefix.
//   dosdevices/c: -> ../drive_c, dosdevices/z: -> /     drive letters
//   drive_c/windows                                      the Windows directory (notepad.exe launcher)
//   drive_c/windows/system32/drivers/etc/hosts           names looked up before the system resolver
//   drive_c/users/<user>/Desktop, .../Start Menu/Programs
//   system.reg (HKEY_LOCAL_MACHINE), user.reg (HKEY_CURRENT_USER)
// The folder is $WINROOT, else ~/.local/share/winroot; EnsureSystemRoot (win/system_root.h) creates and
// seeds it on first use. Only the emulation and its tests call these.
#pragma once

#include <string>

namespace win {

// Host path (UTF-8) of the system root folder, without a trailing slash.
std::string SystemRootHostPath();

// The user's profile folder name under drive_c/users, as the host names it (UTF-8): the login name,
// or "user" when the login name cannot be a Windows-1252 file name (characters the code page lacks or
// Windows forbids), since the shell-folder values hold it in the code page.
std::string ProfileUserName();

}  // namespace win
