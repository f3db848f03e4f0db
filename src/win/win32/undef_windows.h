// Included right after <windows.h> (and <winsock2.h>) in src/*/win32 files: drops the macros of the
// Windows headers that spell names of ours, so that the rest of the file can declare and define them.
// Windows' own names stay usable unqualified (::HKEY, ERROR_SUCCESS); our shadowed ones are defined
// after this header only.
#pragma once

#undef HKEY_LOCAL_MACHINE
#undef HKEY_CURRENT_USER
#undef interface
#undef small
#undef ERROR
#undef min
#undef max
#undef MessageBox
#undef DrawText
#undef FindResource
#undef GetCurrentDirectory
#undef GetFullPathName
#undef SetCurrentDirectory
