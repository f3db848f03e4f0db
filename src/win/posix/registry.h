// What the POSIX registry adds to the registry calls (win/registry.h): HKEY_LOCAL_MACHINE lives in
// <root>/system.reg and HKEY_CURRENT_USER in <root>/user.reg, REGEDIT4 text in Windows-1252, each change
// one locked read-modify-write of the whole file, replaced atomically. Blocks on the disk and on locks.
#pragma once

namespace win {

// Not a Windows call: seeds the key Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders
// of HKEY_CURRENT_USER with "Desktop" and "Start Menu" (REG_SZ, "C:\users\<user>\Desktop" and so on)
// where they are missing, in one change of user.reg. Values already there are kept. False with the last
// error set on failure. Seeding the system root calls it; on Windows the system keeps these values.
bool SeedUserShellFolders();

}  // namespace win
