#include "setup/install_dir_check.h"

#include <array>
#include <string_view>
#include <vector>

#include "win/codepage.h"
#include "win/files.h"
#include "win/paths.h"

namespace setup {

namespace {

// A Windows path holds at most 259 characters; the longest name the folder receives must still fit.
constexpr size_t kMaxPath = 259;
constexpr size_t kLongestInstalledName = sizeof("portslist.txt") - 1;
constexpr size_t kMaxInstallDir = kMaxPath - 1 - kLongestInstalledName;

const char kExample[] = "Please enter the full path of a folder, such as C:\\Program Files\\Vantiro.";

// Device names: Windows opens the device for them, with any extension, in any folder.
constexpr std::array<std::string_view, 22> kReservedNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters, not bytes: the system's limit counts a two-byte character once.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i = win::CharNext(text, i)) ++count;
  return count;
}

bool IsReservedName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);  // "con .txt" is the device too
  for (std::string_view reserved : kReservedNames)
    if (win::EqualNoCase(base, reserved)) return true;
  return false;
}

// Windows drops a trailing space or full stop from a name it makes, so the folder made and the paths
// of the files copied into it would not be the same. "." and ".." are steps, not names.
bool EndsInSpaceOrFullStop(std::string_view name) {
  if (name == "." || name == "..") return false;
  size_t last = 0;
  for (size_t i = 0; i < name.size(); i = win::CharNext(name, i)) last = i;
  return win::CharNext(name, last) == last + 1 && (name[last] == ' ' || name[last] == '.');
}

// Where each name of `text` after the drive's "X:\" ends, as typed.
std::vector<size_t> NameEnds(const std::string& text) {
  std::vector<size_t> ends;
  size_t start = 3;
  for (size_t i = 3, next; i <= text.size(); i = next) {
    next = i < text.size() ? win::CharNext(text, i) : i + 1;
    bool separator = i == text.size() || (next == i + 1 && (text[i] == '\\' || text[i] == '/'));
    if (!separator) continue;
    if (i > start) ends.push_back(i);
    start = i + 1;
  }
  return ends;
}

std::string DriveProblem(char letter) {
  const std::string drive{letter, ':'};
  if (!(win::GetLogicalDrives() & (win::DWORD{1} << (letter - 'A'))))
    return "There is no drive " + drive + " on this computer.\r\r" + kExample;
  if (win::GetDriveTypeA(drive + "\\") == win::DRIVE_NO_ROOT_DIR ||
      win::GetFileAttributesA(drive + "\\") == win::INVALID_FILE_ATTRIBUTES)
    return "Drive " + drive +
           " cannot be used: it has no disk in it, or the place it stands for is missing.\r\r" + kExample;
  return "";
}

}  // namespace

std::string InstallDirProblem(const std::string& text, bool lost_characters) {
  // A drive letter, a colon and a backslash: nothing relative to wherever setup happens to run.
  if (text.size() < 3 || !IsDriveLetter(text[0]) || text[1] != ':' || text[2] != '\\') return kExample;
  // The '?' a lost character became is no character the person typed: naming it would puzzle them.
  if (lost_characters && text.find('?') != std::string::npos)
    return std::string("The folder name holds characters that cannot be used here.\r\r") + kExample;
  if (win::FindForbiddenInName(text, 3) != std::string::npos)
    return std::string("A folder name cannot contain any of these characters: < > : \" | ? *\r\r") + kExample;
  if (CharacterCount(text) > kMaxInstallDir)
    return "The path is too long: it can have at most " + std::to_string(kMaxInstallDir) +
           " characters.\r\rPlease choose a shorter path.";

  const std::vector<size_t> ends = NameEnds(text);
  size_t start = 3;
  for (size_t end : ends) {
    std::string_view name = std::string_view(text).substr(start, end - start);
    if (IsReservedName(name))
      return "\"" + std::string(name) +
             "\" cannot be the name of a folder: Windows reserves it for a device.\r\r" + kExample;
    if (EndsInSpaceOrFullStop(name))
      return "A folder name cannot end in a space or a full stop: \"" + std::string(name) + "\".\r\r" +
             kExample;
    start = end + 1;
  }

  const char letter = static_cast<char>(text[0] >= 'a' ? text[0] - 'a' + 'A' : text[0]);
  if (std::string problem = DriveProblem(letter); !problem.empty()) return problem;

  // Each name on the way that exists must be a folder; the first that does not exist, and all after it,
  // will be made.
  for (size_t end : ends) {
    const std::string path = text.substr(0, end);
    win::DWORD attributes = win::GetFileAttributesA(path);
    if (attributes == win::INVALID_FILE_ATTRIBUTES) break;
    if (!(attributes & win::FILE_ATTRIBUTE_DIRECTORY))
      return path + " is a file, not a folder.\r\r" + kExample;
  }
  return "";
}

}  // namespace setup
