// Writers on Linux: the process number and the start time in /proc/<pid>/stat, which the kernel never
// gives two processes of one number between boots.
#include "win/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string>

#include "win/posix/host_io.h"

namespace win {
namespace {

struct ProcessStat {
  char state = '?';
  std::uint64_t start = 0;
};

// Reads the state and start time of a process. False when /proc has no entry for it (errno ENOENT when
// no such process exists).
bool ReadStat(const std::string& pid, ProcessStat& stat) {
  std::string text;
  if (!posix::ReadWholeFile("/proc/" + pid + "/stat", text)) return false;
  // The command name in parentheses may hold spaces and parentheses: the fields start after the last ')'.
  std::size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return false;
  std::string_view fields = std::string_view(text).substr(close + 2);
  stat.state = fields[0];
  // Field 22 is the start time; the state is field 3.
  for (int field = 3; field < 22; ++field) {
    std::size_t space = fields.find(' ');
    if (space == std::string_view::npos) return false;
    fields.remove_prefix(space + 1);
  }
  auto [end, error] = std::from_chars(fields.data(), fields.data() + fields.size(), stat.start);
  return error == std::errc() && end != fields.data();
}

}  // namespace

TemporaryWriter CurrentWriter() {
  // Read again in a child after fork: it is another writer.
  static thread_local TemporaryWriter self;
  if (self.pid != static_cast<unsigned long>(getpid())) {
    ProcessStat stat;
    self = {static_cast<unsigned long>(getpid()), ReadStat("self", stat) ? stat.start : 0};
  }
  return self;
}

bool WriterGone(const TemporaryWriter& writer) {
  if (writer.pid > 0x7FFFFFFFu) return true;  // no process has a number beyond pid_t
  ProcessStat stat;
  if (writer.start != 0 && ReadStat(std::to_string(writer.pid), stat))
    return stat.start != writer.start || stat.state == 'Z';  // a zombie writes nothing more
  if (writer.start != 0 && errno != ENOENT) return false;    // no /proc to read: nothing is known
  return kill(static_cast<pid_t>(writer.pid), 0) != 0 && errno == ESRCH;
}

}  // namespace win
