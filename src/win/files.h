// Windows file services: the Windows names, success-or-failure results
// and overwrite rules, with GetLastError telling why a call failed. Paths are Windows-1252.
// They block for as long as the disk takes; they run no handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace win {

// Creates one directory level. Fails when it exists (ERROR_ALREADY_EXISTS) or the parent is missing
// (ERROR_PATH_NOT_FOUND). The security attributes are not supported; pass nullptr.
bool CreateDirectoryA(const std::string& path, const void* security_attributes);

// Creates one directory level as CreateDirectoryA does, for a folder whose programs administrators
// run: SYSTEM and the Administrators have full control, Users may read and run, and nothing is
// inherited from the parent (a drive's root lets every signed-in user change the folders made in it);
// files and folders made inside inherit the same. The emulation makes it 0755: never writable by group
// or others, whatever the umask.
bool CreateProtectedDirectoryA(const std::string& path);

// Deletes a file (not a directory). Fails when it is missing.
bool DeleteFileA(const std::string& path);

// Copies a file. With fail_if_exists false an existing target is replaced. On the emulation the copy
// keeps the source's mode without the group's and others' write (a world-writable file from an archive
// is not installed so). The copy never leaves a half-written target: data goes to a temporary file in the
// target's folder, is flushed to disk and renamed over the target (so a link at the target is replaced, never
// written through). Copying a file onto itself fails (ERROR_SHARING_VIOLATION) and leaves it untouched.
bool CopyFileA(const std::string& existing, const std::string& target, bool fail_if_exists);

// CopyFileA that hands each piece of the source's bytes to `seen`, in order, as the copy reads them:
// whoever needs to know what was copied (a checksum) reads the source no second time. When the copy
// succeeds `seen` has had every byte of the file once; when it fails, what it had is of no use.
bool CopyFileA(const std::string& existing, const std::string& target, bool fail_if_exists,
               const std::function<void(std::string_view)>& seen);

// CopyFileA that hands the bytes to `seen`, as above, and then, once every byte was seen and the copy
// is flushed, asks `accept` whether the copy may take the target's name. When it says no, the copy is
// removed, the target is as it was, and the call fails with ERROR_DATA_CHECKSUM_ERROR: a check of what
// was read decides before anything is put in place.
bool CopyFileA(const std::string& existing, const std::string& target, bool fail_if_exists,
               const std::function<void(std::string_view)>& seen, const std::function<bool()>& accept);

// Renames (moves) a file. Fails when the new name exists (ERROR_ALREADY_EXISTS) or the old file is
// missing; never replaces silently.
bool MoveFileA(const std::string& existing, const std::string& target);

// Writes the Windows directory ("C:\windows") into `buffer` (size counts the terminating zero). Returns
// the length copied, or, when it does not fit, the size needed including the zero (buffer untouched).
UINT GetWindowsDirectoryA(char* buffer, UINT size);

// The Windows directory as a string, whatever its length.
std::string WindowsDirectory();

// True when `a` and `b` name the same existing file or directory (by identity, not by name: another
// spelling, a hard link or a link to it).
bool SameFile(const std::string& a, const std::string& b);

enum : DWORD { FILE_ATTRIBUTE_DIRECTORY = 0x10, FILE_ATTRIBUTE_ARCHIVE = 0x20 };
// File attributes, or INVALID_FILE_ATTRIBUTES when the path does not exist.
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
DWORD GetFileAttributesA(const std::string& path);

// The size in bytes of the file at `path`, without reading it. Fails like GetFileAttributesA when it does
// not exist, and with ERROR_ACCESS_DENIED for a directory.
bool FileSize(const std::string& path, std::uint64_t& size);

struct FindData {
  std::string name;  // Windows-1252; host names the code page lacks come out with '?'
  DWORD attributes = 0;
};
// Lists the entries of a directory ("." and ".." left out), unsorted. Fails like SetCurrentDirectoryA.
bool ListDirectory(const std::string& path, std::vector<FindData>& entries);

// True when the file exists and this process may open it for reading (as CreateFileA with
// GENERIC_READ would succeed).
bool FileReadable(const std::string& path);

// Reads a whole file in pieces of at most 64 KB, handing each to `take` in order, so that a file of any
// size is read in little memory. Fails like FileReadable when the file cannot be read, or when a read
// fails midway (after the pieces read so far were handed over).
bool ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& take);

// Reads a small file whole into `bytes`. Fails like ReadFileInPieces, and with ERROR_FILE_TOO_LARGE
// when the file holds more than `limit` bytes (reading stops there, whatever its size).
bool ReadFileUpTo(const std::string& path, std::size_t limit, std::string& bytes);

// Replaces the file `path` with `bytes` in one step, as a copy replaces its target: a reader, or a crash
// at any moment, finds the old file or the new one, never a part. On failure `path` is as it was.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// A folder opened once and held while the object lives, for the files moved into and out of it: the
// creates, renames and deletes inside it go relative to the open folder, or, where the system offers
// nothing relative, refuse a link at the last step, so that a link put in the folder's place or at a
// name in it is not followed. (On Windows the hold also keeps the folder from being renamed or deleted.)
class HeldFolder {
 public:
  HeldFolder() = default;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  ~HeldFolder() { Close(); }

  // Opens the existing folder `path`. `checked` (a folder setup installs into): fails with
  // ERROR_CANT_ACCESS_FILE when `path` itself is a link or a reparse point (a junction), and with
  // ERROR_ACCESS_DENIED when its owner is neither SYSTEM, the Administrators nor this process's user.
  // Unchecked (the folder the person started setup in), a link at its name is followed once, at the
  // open, and never again. A folder held already is let go first.
  bool Open(const std::string& path, bool checked);
  void Close();
  bool Held() const { return handle_ >= 0; }
  const std::string& Path() const { return path_; }

  // Deletes the file `name` of this folder (a link there is deleted, not followed). Fails like
  // DeleteFileA.
  bool DeleteFileIn(const std::string& name);

 private:
  friend bool CopyFileBetween(HeldFolder& from, const std::string& name, HeldFolder& to,
                              const std::string& target_name,
                              const std::function<void(std::string_view)>& seen,
                              const std::function<bool()>& accept);
  std::intptr_t handle_ = -1;  // the implementation's handle of the open folder; -1 when not held
  std::string path_;
};

// CopyFileA (replacing, with `seen`, and `accept` when it is set) from the file `name` of `from` to
// `target_name` of `to`, each relative to its held folder. The source is opened without following a
// link, and refused with ERROR_CANT_ACCESS_FILE when it is a link or a reparse point or has more than one
// name (a hard link: the bytes would be someone else's file's); what is refused is left as it is.
bool CopyFileBetween(HeldFolder& from, const std::string& name, HeldFolder& to,
                     const std::string& target_name, const std::function<void(std::string_view)>& seen,
                     const std::function<bool()>& accept = {});

// An exclusive hold on a folder, kept while the object lives (and by nobody once the process ends,
// however it ends). Two installers moving the same product's files take turns through it: checking a
// source and deleting the installed copy it replaces must not interleave with another run's moves.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { Release(); }

  // Takes the hold without waiting. Fails with ERROR_SHARING_VIOLATION while another holder has it, and
  // like ListDirectory when the folder cannot be opened. A hold already taken is released first.
  bool TryAcquire(const std::string& folder);
  void Release();
  bool Held() const { return handle_ >= 0; }

 private:
  std::intptr_t handle_ = -1;  // the implementation's handle of the open folder; -1 when not held
};

}  // namespace win
