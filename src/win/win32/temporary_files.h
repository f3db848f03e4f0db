// Temporary files beside a target on Windows, by wide path (a copy's "\\?\" long form, a shortcut
// save's name as given): their names (win/temporary_files.h) and the sweep of a gone writer's leftovers.
// They block on the disk; they run no handlers.
#pragma once

#include <string>

namespace win::win32 {

// ".<name>.tmp-<pid>-<start>-<random>" in the folder of `target`, for this process.
std::wstring TemporaryPathBeside(const std::wstring& target);

// Removes the temporary files for `target` whose writer is gone; those of a running writer, and names
// that do not parse, are left alone.
void RemoveAbandonedTemporaries(const std::wstring& target);

}  // namespace win::win32
