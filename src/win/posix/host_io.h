// Host-side file helpers shared by the POSIX implementations of the Windows services: the hidden
// temporary name beside a file, the sweep of temporaries a killed writer left, whole-file atomic
// replacement and reading. Host paths are UTF-8. They block on the disk; they run no handlers.
#pragma once

#include <string>
#include <string_view>

namespace win::posix {

// The folder that holds the host path `path` ("." for a bare name, "/" for a file at the root).
std::string FolderOf(const std::string& path);

// A hidden name beside `path` that no other writer picks (win/temporary_files.h). Every writer that
// replaces a file by rename (copies, hives, shortcut files) names its temporary file so, which lets
// RemoveAbandonedTemporaries tell whose it is.
std::string TemporaryNameBeside(const std::string& path);

// Removes the temporary files for `path` whose writer is gone (killed mid-write: no process of its
// number and start time runs), so that an interrupted write leaves nothing behind for good once the
// file is written again. A temporary file whose writer still runs, or whose name does not parse, is
// left alone.
void RemoveAbandonedTemporaries(const std::string& path);

// Replaces the host file `path` with `bytes` so that a reader, or a crash at any moment, sees the old
// file or the new one, never a part: first the temporaries of killed writers are swept, then a temporary
// file in the same folder is written, flushed (fsync), renamed over `path` (a link at `path` is
// replaced, not followed), and the folder flushed. The new file gets `mode`, masked by the umask unless
// `exact_mode` (a replaced file keeping the permissions it had). On failure the temporary file is
// removed, `path` is as it was, and errno tells why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644,
                         bool exact_mode = false);

// Reads a whole host file. False with errno set when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Flushes the folder that holds `path`, so that a rename into it is durable.
void SyncParentFolder(const std::string& path);

}  // namespace win::posix
