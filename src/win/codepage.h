// The ANSI code page and its boundary with UTF-8 (host file names, the display), and how its characters
// are walked. The emulation's code page is Windows-1252; the Windows program's is the system's, which may
// be a double-byte one (932: a character is one byte, or a lead byte and a trail byte).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

// Windows-1252 bytes to UTF-8. Every byte maps (the five undefined ones to U+FFFD).
std::string AnsiToUtf8(const std::string& ansi);

// UTF-8 to Windows-1252; characters the code page lacks, and malformed bytes, become '?'. `lost`, when
// given, tells whether any did: a '?' the person typed is one, a character that became one is not.
std::string Utf8ToAnsi(const std::string& utf8, bool* lost = nullptr);

enum : UINT { CP_ACP = 0, CP_UTF8 = 65001 };
// MultiByteToWideChar for whole strings: `text` in code page `code_page` (CP_ACP = Windows-1252).
std::u16string MultiByteToWideChar(UINT code_page, const std::string& text);

// UTF-16 to Windows-1252 ('?' for what the code page lacks). `used_default_char`, when given, tells
// whether a '?' stands for something else (always false for CP_UTF8, which lacks nothing).
std::string WideCharToMultiByte(UINT code_page, const std::u16string& text,
                                bool* used_default_char = nullptr);

// True when `c` opens a two-byte character in the ANSI code page (IsDBCSLeadByteEx with CP_ACP). Windows-1252
// has none.
bool IsDBCSLeadByte(BYTE c);

// CharNextA over a string: where the character after the one at `at` starts. A lead byte and the byte
// after it are one character (whatever that byte is: a trail byte may be the code of a backslash or of '|');
// a lead byte at the end stands alone. Never past `text.size()`.
std::size_t CharNext(std::string_view text, std::size_t at);

// Upper case in Windows-1252, the way Windows compares names (files, registry keys and values, window
// titles): a-z and the accented letters fold onto their capitals; everything else stays, and so does
// every two-byte character of a double-byte code page (its trail byte is no letter of its own).
std::string CharUpperA(std::string_view text);

// True when `a` and `b` are the same name but for case, compared as above.
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace win
