#include "support/child_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace testing_support {
namespace {

// The child speaks in blocks: a length, then that many bytes. First the body's result, then three
// blocks (file, line, message) per failed check.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteBlock(int fd, const std::string& block) {
  std::uint64_t size = block.size();
  return WriteAll(fd, reinterpret_cast<const char*>(&size), sizeof size) &&
         WriteAll(fd, block.data(), block.size());
}

// Splits what the child sent back into its blocks; false when the stream ends in the middle of one.
bool SplitBlocks(const std::string& stream, std::vector<std::string>& blocks) {
  size_t at = 0;
  while (at < stream.size()) {
    std::uint64_t size = 0;
    if (stream.size() - at < sizeof size) return false;
    std::copy_n(stream.data() + at, sizeof size, reinterpret_cast<char*>(&size));
    at += sizeof size;
    if (stream.size() - at < size) return false;
    blocks.push_back(stream.substr(at, size));
    at += size;
  }
  return true;
}

// The checks that failed in the running test since it had `from` results.
std::vector<testing::TestPartResult> FailuresSince(int from) {
  std::vector<testing::TestPartResult> failures;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return failures;
  const testing::TestResult* result = test->result();
  for (int i = from; i < result->total_part_count(); ++i)
    if (result->GetTestPartResult(i).failed()) failures.push_back(result->GetTestPartResult(i));
  return failures;
}

int ResultCount() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return test ? test->result()->total_part_count() : 0;
}

[[noreturn]] void RunChild(int fd, const std::function<std::string()>& body,
                           const std::function<bool()>& prepare) {
  const int before = ResultCount();
  std::string result;
  try {
    if (prepare && !prepare()) _exit(3);
    result = body();
  } catch (...) {
    _exit(5);  // never back into the test runner: the child would run the rest of the suite
  }
  bool sent = WriteBlock(fd, result);
  for (const testing::TestPartResult& failure : FailuresSince(before)) {
    sent = sent && WriteBlock(fd, failure.file_name() ? failure.file_name() : "(unknown file)") &&
           WriteBlock(fd, std::to_string(failure.line_number())) && WriteBlock(fd, failure.message());
  }
  // No exit handlers, no flush of what the parent had buffered before the fork.
  _exit(sent ? 0 : 4);
}

}  // namespace

std::string RunInChild(const std::function<std::string()>& body, const std::function<bool()>& prepare) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "no pipe for the child";
    return "child failed: no pipe";
  }
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    ADD_FAILURE() << "no fork";
    return "child failed: no fork";
  }
  if (pid == 0) {
    close(fds[0]);
    RunChild(fds[1], body, prepare);
  }
  close(fds[1]);
  std::string stream;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    stream.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::vector<std::string> blocks;
  const bool whole = SplitBlocks(stream, blocks) && !blocks.empty() && (blocks.size() - 1) % 3 == 0;
  for (size_t i = 1; whole && i + 2 < blocks.size(); i += 3)
    ADD_FAILURE_AT(blocks[i].c_str(), std::stoi(blocks[i + 1])) << "(in the child process)\n"
                                                                << blocks[i + 2];
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !whole) {
    std::string how = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                          : "exit status " + std::to_string(WEXITSTATUS(status));
    ADD_FAILURE() << "the child process did not get through (" << how << ")";
    return "child failed: " + how;
  }
  return blocks[0];
}

}  // namespace testing_support
