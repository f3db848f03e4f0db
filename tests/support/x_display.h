// A private X display for a test: Xvfb on a display number the server picks itself (-displayfd), so
// that tests started together never share one, and ready (accepting clients) when the constructor
// returns. DISPLAY names it while the object lives. Everything started is ended by its PID.
#pragma once

#include <string>
#include <vector>

#include "support/scoped_env.h"

namespace testing_support {

class XDisplay {
 public:
  // Whether Xvfb is installed: tests skip without it. Installed, a server that does not come up fails.
  static bool XvfbInstalled();

  explicit XDisplay(const std::string& screen = "800x600x24");  // starts Xvfb; ok() tells whether it came up
  ~XDisplay();                                                  // ends what it started; DISPLAY is as before
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool ok() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  // Starts `program` (argv) with this display; returns when a window titled `title` is mapped.
  bool StartWindowProgram(const std::vector<std::string>& argv, const std::string& title);

 private:
  int pid_ = -1;
  std::string name_;
  std::vector<int> children_;
  ScopedEnv display_{"DISPLAY"};
};

}  // namespace testing_support
