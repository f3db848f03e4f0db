/*
 * WriteFileAtomically chains the helpers: it sweeps leftovers with RemoveAbandonedTemporaries,
 * writes a temporary named by TemporaryNameBeside from FolderOf and NameOf, renames it over the
 * target and then calls SyncParentFolder. Writes and reads are retried when a signal interrupts
 * them, and failures are reported through errno.
 */
#include "win/posix/host_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "win/temporary_files.h"

namespace win::posix {
namespace {

// "a/b/c.txt" gives "c.txt"; a path without '/' is its own name.
std::string NameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// write may take fewer bytes than asked, so the written prefix is dropped and the rest retried.
// EINTR is retried; any other error returns false with errno from write.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string TemporaryNameBeside(const std::string& path) {
  // "a/b/c.txt" gives "a/b/.c.txt" followed by the suffix.
  return FolderOf(path) + "/." + NameOf(path) + NewTemporarySuffix();
}

void RemoveAbandonedTemporaries(const std::string& path) {
  const std::string prefix = "." + NameOf(path);
  DIR* dir = opendir(FolderOf(path).c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    // Only the part after ".name" is handed to AbandonedTemporary, which decides.
    if (name.substr(0, prefix.size()) != prefix) continue;
    if (AbandonedTemporary(name.substr(prefix.size()))) unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

void SyncParentFolder(const std::string& path) {
  int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  fsync(dir);
  close(dir);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode, bool exact_mode) {
  RemoveAbandonedTemporaries(path);
  std::string temp = TemporaryNameBeside(path);
  // O_EXCL makes open fail instead of reusing a file that already has this name.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // The creation mode is masked by the umask, so fchmod sets the exact bits. The chain stops at
  // the first failing step, leaving that step's errno.
  bool ok = (!exact_mode || fchmod(fd, mode) == 0) && WriteAll(fd, bytes) && fsync(fd) == 0;
  // Saved now because close and unlink can overwrite errno.
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  // rename replaces the target in one step only within a single file system, which is why the
  // temporary sits in the same folder.
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    errno = saved;
    return false;
  }
  SyncParentFolder(path);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Cleared only after open succeeds, so an open failure leaves `bytes` untouched. A read error
  // leaves the part already read in it.
  bytes.clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      close(fd);
      errno = saved;
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

}  // namespace win::posix
