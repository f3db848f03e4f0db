// TempRoot's file helpers, the same on every platform: host files written, read and looked for whole.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/temp_root.h"

namespace fs = std::filesystem;

namespace testing_support {

void TempRoot::WriteFile(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string TempRoot::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempRoot::Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace testing_support
