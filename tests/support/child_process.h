// Runs a piece of a test in a forked child, for what a process cannot take back (dropping to another
// user, a file-size limit), and brings back both what the piece returned and every check (EXPECT,
// ASSERT, ADD_FAILURE) that failed inside it: those are reported again in the test, at their own file
// and line. Blocks until the child ends.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

// Forks; the child runs `prepare` (when given; false ends the child there), then `body`. Returns what
// `body` returned. A child that does not get through (`prepare` refused, a crash, a signal) fails the
// test and gives "child failed: ..." instead.
std::string RunInChild(const std::function<std::string()>& body, const std::function<bool()>& prepare = {});

}  // namespace testing_support
