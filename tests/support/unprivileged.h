// Runs a piece of a test as an ordinary user. Root ignores file modes, so a test that needs a refusal
// the user would meet runs that piece in a forked child, which drops to an unprivileged uid when the
// test runs as root. Blocks until the child ends. POSIX only: the tests that need it live in posix/
// folders, built on Linux only.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/child_process.h"

namespace testing_support {

// The uid and gid a root test drops to.
constexpr uid_t kUnprivilegedUid = 65534;
constexpr gid_t kUnprivilegedGid = 65534;

inline bool RunningAsRoot() { return geteuid() == 0; }

// When running as root, hands `host_path` and everything under it to the unprivileged user, so that it
// is that user's own (as a system root normally is). Does nothing otherwise.
inline void GiveToUnprivilegedUser(const std::string& host_path) {
  if (!RunningAsRoot()) return;
  namespace fs = std::filesystem;
  lchown(host_path.c_str(), kUnprivilegedUid, kUnprivilegedGid);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(host_path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    lchown(it->path().c_str(), kUnprivilegedUid, kUnprivilegedGid);
}

// Runs `body` in a forked child (as the unprivileged user when running as root) and returns what it
// returned; the child's failed checks fail the test (see RunInChild).
inline std::string RunUnprivileged(const std::function<std::string()>& body) {
  return RunInChild(body, [] {
    return !RunningAsRoot() ||
           (setgroups(0, nullptr) == 0 && setgid(kUnprivilegedGid) == 0 && setuid(kUnprivilegedUid) == 0);
  });
}

}  // namespace testing_support
