// An environment variable set (or removed) for one scope, and put back as it was when the scope ends.
// Tests that point the layer or a started program elsewhere (WINROOT, DISPLAY, PATH, TMPDIR, TZ) use it,
// so that a failing check never leaves the variable changed for the tests after it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

class ScopedEnv {
 public:
  // Sets `name` to `value`, or removes it when `value` is nullopt.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    Set(value);
  }
  // Leaves `name` as it is for now; whatever the scope does to it is undone at its end.
  explicit ScopedEnv(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
  }
  ~ScopedEnv() { Set(saved_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // Changes the variable again; the value from before the scope still comes back at its end.
  void Set(const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s(name_.c_str(), value ? value->c_str() : "");  // an empty value removes it there
#else
    if (value)
      setenv(name_.c_str(), value->c_str(), 1);
    else
      unsetenv(name_.c_str());
#endif
  }

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace testing_support
