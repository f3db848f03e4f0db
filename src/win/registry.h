// The registry calls the installer makes, with their Windows names and results. Every change is atomic
// and no concurrent writer loses it; reads see the last complete hive (the emulation's hive files are
// described in win/posix/registry.h). Calls block on the disk and on other writers; they run no handlers.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

struct HKEY__;  // an open key
using HKEY = HKEY__*;

// The two predefined keys. Closing them does nothing.
extern HKEY const HKEY_LOCAL_MACHINE;
extern HKEY const HKEY_CURRENT_USER;

using REGSAM = DWORD;
enum : REGSAM {
  KEY_QUERY_VALUE = 0x0001,
  KEY_SET_VALUE = 0x0002,
  KEY_CREATE_SUB_KEY = 0x0004,
  KEY_ENUMERATE_SUB_KEYS = 0x0008,
  KEY_NOTIFY = 0x0010,
  KEY_CREATE_LINK = 0x0020,
  KEY_WOW64_64KEY = 0x0100,
  KEY_WOW64_32KEY = 0x0200,
  KEY_READ = 0x20019,
  KEY_WRITE = 0x20006,
  KEY_ALL_ACCESS = 0xF003F,
};

// Value types.
enum : DWORD {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4,
  REG_MULTI_SZ = 7,
  REG_QWORD = 11,
};

// Dispositions of RegCreateKeyExA.
enum : DWORD { REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2 };

// Errors only the registry calls return.
enum : DWORD { ERROR_BAD_PATHNAME = 161, ERROR_KEY_DELETED = 1018 };

// Every call returns ERROR_SUCCESS or a Windows error code, and sets the last error to it:
//   ERROR_INVALID_HANDLE  `key` is not an open key;
//   ERROR_BAD_PATHNAME    `sub_key` starts with '\' or has an empty component;
//   ERROR_INVALID_PARAMETER a name the hive cannot hold (control characters in key names, CR/LF in value
//                         names, key components over 255 characters, value names over 16383), or
//                         inconsistent buffer arguments;
//   ERROR_ACCESS_DENIED   a write right was asked (or a change made) and the process may not write the
//                         hive; or the handle lacks the right the call needs;
//   ERROR_FILE_NOT_FOUND  no such key or value;
//   ERROR_KEY_DELETED     the handle's key is no longer in the hive (the file was edited);
//   ERROR_BADDB           the hive is malformed (the emulation: one line "<file>:<line>: <fault>" goes to
//                         stderr and the file is never rewritten);
//   ERROR_DISK_FULL, ERROR_CANTREAD, ERROR_CANTWRITE for host failures.
// Sub-key paths are relative to `key`, components separated by '\' (a trailing '\' is allowed); names
// match without regard to case and keep the case they were first written with.

// Opens `sub_key` under `key`, creating it and its missing parents. `disposition` (optional) tells
// whether it was created. Creating needs KEY_CREATE_SUB_KEY on `key`.
LONG RegCreateKeyExA(HKEY key, const std::string& sub_key, REGSAM access, HKEY* result, DWORD* disposition);

// Opens an existing key ("" opens `key` itself again).
LONG RegOpenKeyExA(HKEY key, const std::string& sub_key, REGSAM access, HKEY* result);

LONG RegCloseKey(HKEY key);

// Sets a value ("" the default value) to `size` bytes of `data` of `type`, kept byte for byte. A REG_SZ
// should count its closing zero in `size`, as on Windows. Needs KEY_SET_VALUE.
LONG RegSetValueExA(HKEY key, const std::string& name, DWORD type, const BYTE* data, DWORD size);

// Reads a value as on Windows: `type` and `size` optional; with `data` null, only the size is told; when
// `*size` is too small, ERROR_MORE_DATA and `*size` becomes the size needed (the buffer's contents are
// then unspecified). Data comes back exactly as set. Needs KEY_QUERY_VALUE.
LONG RegQueryValueExA(HKEY key, const std::string& name, DWORD* type, BYTE* data, DWORD* size);

// Removes a value. Needs KEY_SET_VALUE.
LONG RegDeleteValueA(HKEY key, const std::string& name);

// Not a Windows call: what the latest call of this thread that returned ERROR_BADDB found wrong in the
// hive file: the file (Windows-1252), the line (from 1) and the fault. An implementation that knows no
// more than the error code leaves `file` empty.
struct RegistryFault {
  std::string file;
  int line = 0;
  std::string fault;
};
RegistryFault RegLastFault();
void RegSetLastFault(RegistryFault fault);  // for the implementations

// Not Windows calls: the checks of names every implementation makes before its store sees them, so
// that both refuse the same names with the same errors. CheckSubKeyName: ERROR_SUCCESS with `path` the
// sub-key without its trailing '\', ERROR_BAD_PATHNAME or ERROR_INVALID_PARAMETER as above.
// CheckValueName: ERROR_SUCCESS or ERROR_INVALID_PARAMETER.
LONG CheckSubKeyName(std::string_view sub_key, std::string_view& path);
LONG CheckValueName(std::string_view name);
// The rules under those checks, which a store's own reader holds its file to as well. IsValidKeyPath:
// "" or at most 512 components separated by single '\', each 1 to 255 characters, none holding a
// control character below 0x20. IsValidValueName: no zero, CR or LF (any length).
bool IsValidKeyPath(std::string_view path);
bool IsValidValueName(std::string_view name);

}  // namespace win
