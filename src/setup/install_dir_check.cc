#include "setup/install_dir_check.h"

#include "win/files.h"
#include "win/paths.h"

namespace setup {

namespace {

// A Windows path holds at most 259 characters; the longest name the folder receives must still fit.
constexpr size_t kMaxPath = 259;
constexpr size_t kLongestInstalledName = sizeof("portslist.txt") - 1;
constexpr size_t kMaxInstallDir = kMaxPath - 1 - kLongestInstalledName;

const char kExample[] = "Please enter the full path of a folder, such as C:\\Program Files\\Vantiro.";

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string InstallDirProblem(const std::string& text) {
  // A drive letter, a colon and a backslash: nothing relative to wherever setup happens to run.
  if (text.size() < 3 || !IsDriveLetter(text[0]) || text[1] != ':' || text[2] != '\\') return kExample;
  for (size_t i = 3; i < text.size(); ++i)
    if (win::IsForbiddenInName(static_cast<unsigned char>(text[i])))
      return std::string("A folder name cannot contain any of these characters: < > : \" | ? *\r\r") +
             kExample;
  if (text.size() > kMaxInstallDir)
    return "The path is too long: it can have at most " + std::to_string(kMaxInstallDir) +
           " characters.\r\rPlease choose a shorter path.";
  win::DWORD attributes = win::GetFileAttributesA(text);
  if (attributes != win::INVALID_FILE_ATTRIBUTES && !(attributes & win::FILE_ATTRIBUTE_DIRECTORY))
    return text + " is a file, not a folder.\r\r" + kExample;
  return "";
}

}  // namespace setup
