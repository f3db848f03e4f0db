// The file services over the host's files. A copy goes to a hidden temporary file beside its target
// (host_io.h names and sweeps them), flushed and renamed over it. FolderLock is an advisory lock on the
// folder itself (flock on a descriptor of the directory): nothing is written into the folder, which may
// be read-only, and the kernel drops the lock with the process.
#include "win/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "win/codepage.h"
#include "win/paths.h"
#include "win/posix/errors.h"
#include "win/posix/host_io.h"
#include "win/posix/paths.h"
#include "win/posix/process_state.h"
#include "win/temporary_files.h"

namespace win {
namespace {

using posix::Fail;
using posix::FailWith;

constexpr char kWindowsDirectory[] = "C:\\windows";

using Seen = std::function<void(std::string_view)>;
using Accept = std::function<bool()>;

std::vector<char>& CopyBuffer() {
  static thread_local std::vector<char> buffer(std::size_t{1} << 20);
  return buffer;
}

// Hands the first `size` bytes of the copy `out` to `seen`, read back while they are still in memory:
// what is seen is what arrived.
bool SeeCopied(int out, off_t size, const Seen& seen) {
  std::vector<char>& buffer = CopyBuffer();
  for (off_t at = 0; at < size;) {
    std::size_t want =
        static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(buffer.size())));
    ssize_t n = pread(out, buffer.data(), want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {  // the copy is shorter than what was written to it
      errno = EIO;
      return false;
    }
    seen(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    at += n;
  }
  return true;
}

// Copies the rest of `in` to `out` (open for reading too): in the kernel where it can, else through a
// large buffer from where the kernel stopped. The source is read once; bytes that someone has to see are
// handed over in order, those the kernel copied read back from the copy (from memory: a pass over memory
// costs a few percent of a large move, copying through user space a third or more).
bool CopyBytes(int in, int out, const Seen* seen) {
  off_t kernel_copied = 0;
  for (;;) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (n > 0) {
      kernel_copied += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
        errno != EBADF)
      return false;
    // The disk starts writing the copy now, while `seen` reads it back from memory (a digest of 512 MB
    // takes half a second of the processor): the flush at the end then waits for what is left.
    if (seen && kernel_copied > 0) sync_file_range(out, 0, kernel_copied, SYNC_FILE_RANGE_WRITE);
    if (seen && kernel_copied > 0 && !SeeCopied(out, kernel_copied, *seen)) return false;
    if (n == 0) return true;
    break;  // not between these two files: copy through user space from where it stopped
  }
  std::vector<char>& buffer = CopyBuffer();
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (seen) (*seen)(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    for (ssize_t done = 0; done < n;) {
      ssize_t written = write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return false;
      done += written;
    }
  }
}

// Removes the temporary files for `name` in the open folder `dir` whose writer is gone (host_io.h).
void RemoveAbandonedTemporariesIn(int dir, const std::string& name) {
  const int listed = dup(dir);
  DIR* entries = listed < 0 ? nullptr : fdopendir(listed);
  if (!entries) {
    if (listed >= 0) close(listed);
    return;
  }
  rewinddir(entries);
  const std::string prefix = "." + name;
  while (const dirent* entry = readdir(entries)) {
    std::string_view found = entry->d_name;
    if (found.substr(0, prefix.size()) != prefix) continue;
    if (AbandonedTemporary(found.substr(prefix.size()))) unlinkat(dir, entry->d_name, 0);
  }
  closedir(entries);
}

// Writes a copy of the open file `in` (whose status is `source`) to a temporary file beside `name` in
// the open folder `dir`, flushes it and renames it over `name` (or, with `no_replace`, to `name` only
// when that is free), handing the bytes to `seen` when given and asking `accept`, when given, before the
// rename. Everything goes relative to `dir`: a link put in the folder's place meanwhile is not followed.
// What is installed from a copy is nobody else's to change: group and others lose write. On failure the
// temporary file is gone, `name` is as it was, and errno tells why (0: `accept` said no).
bool CopyOpenFileIn(int in, const struct stat& source, int dir, const std::string& name, bool no_replace,
                    const Seen* seen = nullptr, const Accept* accept = nullptr) {
  RemoveAbandonedTemporariesIn(dir, name);
  const std::string temp = "." + name + NewTemporarySuffix();
  // Read back for `seen`; a name someone else made meanwhile is refused, never opened.
  int out = openat(dir, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return false;
  const timespec times[2] = {source.st_atim, source.st_mtim};  // Windows keeps the last-write time
  bool ok = CopyBytes(in, out, seen) && fchmod(out, source.st_mode & 0755) == 0 &&
            futimens(out, times) == 0 && fsync(out) == 0;
  int saved = errno;
  if (close(out) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && accept && !(*accept)()) {
    ok = false;
    saved = 0;
  }
  if (ok) {
    int renamed = no_replace ? renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_NOREPLACE)
                             : renameat(dir, temp.c_str(), dir, name.c_str());
    if (renamed != 0 && no_replace && (errno == EINVAL || errno == ENOSYS)) {
      // The file system cannot rename without replacing: a hard link refuses an existing name too.
      renamed = linkat(dir, temp.c_str(), dir, name.c_str(), 0);
    }
    if (renamed != 0) {
      ok = false;
      saved = errno;
    }
  }
  // After a plain rename `temp` no longer exists; after the link fallback it is the spare name.
  if (!ok || no_replace) unlinkat(dir, temp.c_str(), 0);
  if (!ok) {
    errno = saved;
    return false;
  }
  fsync(dir);
  return true;
}

// CopyOpenFileIn to the host path `target`, through its folder.
bool CopyOpenFile(int in, const struct stat& source, const std::string& target, bool no_replace,
                  const Seen* seen = nullptr, const Accept* accept = nullptr) {
  int dir = open(posix::FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const std::size_t slash = target.rfind('/');
  bool ok = CopyOpenFileIn(in, source, dir, slash == std::string::npos ? target : target.substr(slash + 1),
                           no_replace, seen, accept);
  int saved = errno;
  close(dir);
  errno = saved;
  return ok;
}

bool StatHost(const std::string& host, struct stat& st, bool follow) {
  if ((follow ? stat(host.c_str(), &st) : lstat(host.c_str(), &st)) == 0) return true;
  return posix::FailOnPath(errno, host);
}

}  // namespace

bool CreateDirectoryA(const std::string& path, const void* security_attributes) {
  if (security_attributes) return FailWith(ERROR_INVALID_PARAMETER);
  std::string host;
  if (!MapToHost(path, host)) return false;
  if (mkdir(host.c_str(), 0777) != 0) return Fail(errno, posix::HostCall::kMakeName);
  return true;
}

bool CreateProtectedDirectoryA(const std::string& path) {
  std::string host;
  if (!MapToHost(path, host)) return false;
  if (mkdir(host.c_str(), 0755) != 0) return Fail(errno, posix::HostCall::kMakeName);
  return true;
}

bool DeleteFileA(const std::string& path) {
  std::string host;
  if (!MapToHost(path, host)) return false;
  struct stat st;
  if (!StatHost(host, st, false)) return false;
  if (S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
  if (unlink(host.c_str()) != 0) return posix::FailOnPath(errno, host);
  return true;
}

namespace {

bool CopyWatched(const std::string& existing, const std::string& target, bool fail_if_exists,
                 const Seen* seen, const Accept* accept = nullptr) {
  posix::InitialiseProcess();
  std::string source_host, target_host;
  if (!MapToHost(existing, source_host) || !MapToHost(target, target_host)) return false;
  // Non-blocking, so that a pipe or device at the source cannot hang the open; only files are copied.
  int in = open(source_host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return posix::FailOnPath(errno, source_host);
  struct stat source;
  bool ok = fstat(in, &source) == 0 || Fail(errno);
  if (ok && !S_ISREG(source.st_mode)) ok = FailWith(ERROR_ACCESS_DENIED);
  struct stat followed, own;
  if (ok && lstat(target_host.c_str(), &own) == 0) {
    // The same file under another name (case, a hard link, another drive, a link to it) would be
    // emptied by a copy onto it: refuse, as Windows refuses to open a file twice for this.
    if (stat(target_host.c_str(), &followed) == 0 && followed.st_dev == source.st_dev &&
        followed.st_ino == source.st_ino)
      ok = FailWith(ERROR_SHARING_VIOLATION);
    else if (fail_if_exists)
      ok = FailWith(ERROR_FILE_EXISTS);
    else if (S_ISDIR(own.st_mode))
      ok = FailWith(ERROR_ACCESS_DENIED);
  }
  if (ok && !CopyOpenFile(in, source, target_host, fail_if_exists, seen, accept)) {
    ok = errno == 0 ? FailWith(ERROR_DATA_CHECKSUM_ERROR) : Fail(errno, posix::HostCall::kCopyFile);
  }
  close(in);
  return ok;
}

}  // namespace

bool CopyFileA(const std::string& existing, const std::string& target, bool fail_if_exists) {
  return CopyWatched(existing, target, fail_if_exists, nullptr);
}

bool CopyFileA(const std::string& existing, const std::string& target, bool fail_if_exists,
               const std::function<void(std::string_view)>& seen) {
  return CopyWatched(existing, target, fail_if_exists, &seen);
}

bool CopyFileA(const std::string& existing, const std::string& target, bool fail_if_exists,
               const std::function<void(std::string_view)>& seen, const std::function<bool()>& accept) {
  return CopyWatched(existing, target, fail_if_exists, &seen, &accept);
}

bool MoveFileA(const std::string& existing, const std::string& target) {
  std::string source_host, target_host;
  if (!MapToHost(existing, source_host) || !MapToHost(target, target_host)) return false;
  struct stat source;
  if (!StatHost(source_host, source, false)) return false;
  if (renameat2(AT_FDCWD, source_host.c_str(), AT_FDCWD, target_host.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  int error = errno;
  if ((error == EINVAL || error == ENOSYS) && !S_ISDIR(source.st_mode)) {
    // The file system cannot rename without replacing: link under the new name (which refuses an
    // existing one), then drop the old name.
    if (link(source_host.c_str(), target_host.c_str()) == 0) {
      unlink(source_host.c_str());
      return true;
    }
    error = errno;
  }
  if (error == EXDEV && S_ISREG(source.st_mode)) {
    // Another file system: Windows moves a file across volumes by copying it and deleting the original.
    int in = open(source_host.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(errno);
    bool copied = CopyOpenFile(in, source, target_host, true);
    error = errno;
    close(in);
    if (copied) {
      unlink(source_host.c_str());
      return true;
    }
  }
  // The source was there: a missing path is the target's folder.
  return Fail(error, posix::HostCall::kMakeName);
}

UINT GetWindowsDirectoryA(char* buffer, UINT size) {
  const UINT length = static_cast<UINT>(std::strlen(kWindowsDirectory));
  if (!buffer || size <= length) return length + 1;
  std::memcpy(buffer, kWindowsDirectory, length + 1);
  return length;
}

std::string WindowsDirectory() { return kWindowsDirectory; }

bool SameFile(const std::string& a, const std::string& b) {
  std::string host_a, host_b;
  if (!MapToHost(a, host_a) || !MapToHost(b, host_b)) return false;
  struct stat st_a, st_b;
  if (!StatHost(host_a, st_a, true) || !StatHost(host_b, st_b, true)) return false;
  return st_a.st_dev == st_b.st_dev && st_a.st_ino == st_b.st_ino;
}

DWORD GetFileAttributesA(const std::string& path) {
  std::string host;
  struct stat st;
  if (!MapToHost(path, host) || !StatHost(host, st, true)) return INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
}

bool FileSize(const std::string& path, std::uint64_t& size) {
  std::string host;
  struct stat st;
  if (!MapToHost(path, host) || !StatHost(host, st, true)) return false;
  if (S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool ListDirectory(const std::string& path, std::vector<FindData>& entries) {
  std::string host;
  if (!MapToHost(path, host)) return false;
  struct stat st;
  if (!StatHost(host, st, true)) return false;
  if (!S_ISDIR(st.st_mode)) return FailWith(ERROR_DIRECTORY);
  DIR* dir = opendir(host.c_str());
  if (!dir) return Fail(errno);
  entries.clear();
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat child;
    bool folder = fstatat(dirfd(dir), entry->d_name, &child, 0) == 0 && S_ISDIR(child.st_mode);
    entries.push_back({Utf8ToAnsi(name), folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE});
  }
  closedir(dir);
  return true;
}

bool FileReadable(const std::string& path) {
  std::string host;
  if (!MapToHost(path, host)) return false;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return posix::FailOnPath(errno, host);
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  if (!regular) SetLastError(ERROR_ACCESS_DENIED);
  return regular;
}

bool ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& take) {
  std::string host;
  if (!MapToHost(path, host)) return false;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return posix::FailOnPath(errno, host);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return FailWith(ERROR_ACCESS_DENIED);
  }
  static thread_local std::vector<char> buffer(std::size_t{64} << 10);
  for (;;) {
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int saved = errno;
      close(fd);
      return n == 0 || Fail(saved);
    }
    take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
}

bool ReadFileUpTo(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  std::string host;
  if (!MapToHost(path, host)) return false;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return posix::FailOnPath(errno, host);
  struct stat st;
  bool ok = (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) || FailWith(ERROR_ACCESS_DENIED);
  char piece[4096];
  while (ok) {
    ssize_t n = read(fd, piece, std::min(sizeof piece, limit + 1 - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0 || Fail(errno);
      break;
    }
    bytes.append(piece, static_cast<std::size_t>(n));
    if (bytes.size() > limit) ok = FailWith(ERROR_FILE_TOO_LARGE);
  }
  close(fd);
  return ok;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  std::string host;
  if (!MapToHost(path, host)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
  if (!posix::WriteFileAtomically(host, bytes)) return posix::FailOnPath(errno, host);
  return true;
}

// ---- HeldFolder: a descriptor of the folder opened with O_NOFOLLOW, and *at calls relative to it.

namespace {

// The host name of the entry `name` (Windows-1252) of the open folder `dir`: an existing entry matched
// without regard to case, as a path is; else the name itself.
std::string EntryName(int dir, const std::string& name) {
  const std::string wanted = AnsiToUtf8(name);
  const int listed = dup(dir);
  DIR* entries = listed < 0 ? nullptr : fdopendir(listed);
  if (!entries) {
    if (listed >= 0) close(listed);
    return wanted;
  }
  rewinddir(entries);
  std::string found = wanted;
  while (const dirent* entry = readdir(entries)) {
    if (wanted == entry->d_name) {
      found = wanted;
      break;
    }
    if (strcasecmp(wanted.c_str(), entry->d_name) == 0) found = entry->d_name;
  }
  closedir(entries);
  return found;
}

}  // namespace

bool HeldFolder::Open(const std::string& path, bool checked) {
  Close();
  std::string host;
  if (!MapToHost(path, host)) return false;
  // Checked, the folder's own name is not followed: a link there is refused.
  int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (checked ? O_NOFOLLOW : 0));
  if (fd < 0) {
    const int error = errno;
    // With O_DIRECTORY the kernel says ENOTDIR of a link, without it ELOOP.
    struct stat own;
    if (error == ELOOP || (error == ENOTDIR && lstat(host.c_str(), &own) == 0 && S_ISLNK(own.st_mode)))
      return FailWith(ERROR_CANT_ACCESS_FILE);
    return error == ENOENT ? posix::FailOnPath(error, host) : Fail(error, posix::HostCall::kOpenFolder);
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || (checked && st.st_uid != 0 && st.st_uid != geteuid())) {
    close(fd);
    return FailWith(ERROR_ACCESS_DENIED);
  }
  handle_ = fd;
  path_ = path;
  return true;
}

void HeldFolder::Close() {
  if (handle_ < 0) return;
  close(static_cast<int>(handle_));
  handle_ = -1;
  path_.clear();
}

bool HeldFolder::DeleteFileIn(const std::string& name) {
  if (handle_ < 0) return FailWith(ERROR_INVALID_HANDLE);
  const int dir = static_cast<int>(handle_);
  const std::string host_name = EntryName(dir, name);
  struct stat st;
  if (fstatat(dir, host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  if (S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
  if (unlinkat(dir, host_name.c_str(), 0) != 0) return Fail(errno);
  fsync(dir);
  return true;
}

bool CopyFileBetween(HeldFolder& from, const std::string& name, HeldFolder& to,
                     const std::string& target_name, const std::function<void(std::string_view)>& seen,
                     const std::function<bool()>& accept) {
  posix::InitialiseProcess();
  if (from.handle_ < 0 || to.handle_ < 0) return FailWith(ERROR_INVALID_HANDLE);
  const int source_dir = static_cast<int>(from.handle_), target_dir = static_cast<int>(to.handle_);
  const std::string source_name = EntryName(source_dir, name),
                    host_target = EntryName(target_dir, target_name);
  // Not followed, and non-blocking, so that a pipe or device at the source cannot hang the open.
  int in = openat(source_dir, source_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (in < 0) return errno == ELOOP ? FailWith(ERROR_CANT_ACCESS_FILE) : Fail(errno);
  struct stat source;
  bool ok = fstat(in, &source) == 0 || Fail(errno);
  if (ok && !S_ISREG(source.st_mode)) ok = FailWith(ERROR_ACCESS_DENIED);
  // A second name: the bytes belong to a file elsewhere, which someone else may reach through it.
  if (ok && source.st_nlink > 1) ok = FailWith(ERROR_CANT_ACCESS_FILE);
  struct stat own;
  if (ok && fstatat(target_dir, host_target.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0) {
    if (own.st_dev == source.st_dev && own.st_ino == source.st_ino)
      ok = FailWith(ERROR_SHARING_VIOLATION);  // the very file: a copy onto it would empty it
    else if (S_ISDIR(own.st_mode))
      ok = FailWith(ERROR_ACCESS_DENIED);
  }
  if (ok && !CopyOpenFileIn(in, source, target_dir, host_target, false, &seen, accept ? &accept : nullptr))
    ok = errno == 0 ? FailWith(ERROR_DATA_CHECKSUM_ERROR) : Fail(errno, posix::HostCall::kCopyFile);
  close(in);
  return ok;
}

bool FolderLock::TryAcquire(const std::string& folder) {
  Release();
  std::string host;
  if (!MapToHost(folder, host)) return false;
  int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT ? posix::FailOnPath(errno, host) : Fail(errno, posix::HostCall::kOpenFolder);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    close(fd);
    return Fail(error, posix::HostCall::kOpenFolder);
  }
  handle_ = fd;
  return true;
}

void FolderLock::Release() {
  if (handle_ < 0) return;
  close(static_cast<int>(handle_));  // closing the only descriptor of this open drops the lock
  handle_ = -1;
}

}  // namespace win
