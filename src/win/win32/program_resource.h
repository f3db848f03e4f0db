// Data the build put into the program file itself (a resource of type RCDATA), read in place from the
// loaded image: nothing is opened or read from disk. Neither blocks nor runs handlers.
#pragma once

#include <string_view>

namespace win::win32 {

// The bytes of this program's RCDATA resource `name`; false when it has none of that name.
bool ProgramResource(const wchar_t* name, std::string_view& bytes);

}  // namespace win::win32
