#include "setup/install_dir_check.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "win/codepage.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/registry.h"

namespace setup {

namespace {

// A Windows path holds at most 259 characters: every file the folder receives, the longest name after
// one backslash, must fit. (The folder itself, at most 248 characters for CreateDirectoryA, then does.)
constexpr size_t kMaxPath = 259;
constexpr size_t kLongestInstalledName = sizeof("portslist.txt") - 1;
constexpr size_t kMaxInstallDir = kMaxPath - 1 - kLongestInstalledName;
static_assert(kMaxInstallDir <= 248);

const char kExample[] = "Please enter the full path of a folder, such as C:\\Program Files\\Vantiro.";

// Device names: Windows opens the device for them, with any extension, in any folder. It takes the
// superscript digits one to three for digits too ("COM\u00B9"). Compared as characters, not bytes: in
// another code page the byte of "\u00B9" is another character.
constexpr std::array<std::u16string_view, 28> kReservedNames = {
    u"CON",  u"PRN",       u"AUX",       u"NUL",       u"COM1",      u"COM2",      u"COM3",
    u"COM4", u"COM5",      u"COM6",      u"COM7",      u"COM8",      u"COM9",      u"LPT1",
    u"LPT2", u"LPT3",      u"LPT4",      u"LPT5",      u"LPT6",      u"LPT7",      u"LPT8",
    u"LPT9", u"COM\u00B9", u"COM\u00B2", u"COM\u00B3", u"LPT\u00B9", u"LPT\u00B2", u"LPT\u00B3"};

// Characters, not bytes: the system's limit counts a two-byte character once.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i = win::CharNext(text, i)) ++count;
  return count;
}

bool IsReservedName(std::string_view name) {
  std::u16string base = win::MultiByteToWideChar(win::CP_ACP, std::string(name));
  base = base.substr(0, base.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.pop_back();  // "con .txt" is the device too
  for (char16_t& c : base)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  for (std::u16string_view reserved : kReservedNames)
    if (base == reserved) return true;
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

// Where each name of `text` after its root ("X:\", "\\server\share\") ends, as typed.
std::vector<size_t> NameEnds(const std::string& text, size_t root) {
  std::vector<size_t> ends;
  size_t start = root;
  for (size_t i = root, next; i <= text.size(); i = next) {
    next = i < text.size() ? win::CharNext(text, i) : i + 1;
    bool separator = i == text.size() || (next == i + 1 && (text[i] == '\\' || text[i] == '/'));
    if (!separator) continue;
    if (i > start) ends.push_back(i);
    start = i + 1;
  }
  return ends;
}

// A network drive the person mapped is recorded in their HKEY_CURRENT_USER\Network\<letter>. A program
// run as administrator (elevated) has a logon session of its own, which does not see the drives mapped
// in the person's ordinary one, while it reads the same HKEY_CURRENT_USER: so a letter missing from
// the drives but present there is a drive setup cannot see, not one the computer lacks. The emulation
// keeps the same record in its user hive and reads it the same way. Returns the network path it stands
// for ("" when unrecorded or unreadable).
bool MappedForThePerson(char letter, std::string& remote_path) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, std::string("Network\\") + letter, win::KEY_READ, &key) !=
      win::ERROR_SUCCESS)
    return false;
  win::DWORD type = win::REG_NONE, size = 0;
  if (win::RegQueryValueExA(key, "RemotePath", &type, nullptr, &size) == win::ERROR_SUCCESS &&
      type == win::REG_SZ && size > 1 && size < 4096) {
    remote_path.assign(size, '\0');
    if (win::RegQueryValueExA(key, "RemotePath", &type, reinterpret_cast<win::BYTE*>(remote_path.data()),
                              &size) != win::ERROR_SUCCESS ||
        type != win::REG_SZ)
      size = 0;
    remote_path.resize(std::min<size_t>(size, remote_path.size()));
    while (!remote_path.empty() && remote_path.back() == '\0') remote_path.pop_back();
  }
  win::RegCloseKey(key);
  return true;
}

std::string DriveProblem(char letter) {
  const std::string drive{letter, ':'};
  if (!(win::GetLogicalDrives() & (win::DWORD{1} << (letter - 'A')))) {
    if (std::string remote; MappedForThePerson(letter, remote))
      return "Setup cannot see drive " + drive + ", a network drive mapped for you" +
             (remote.empty() ? "" : " (" + remote + ")") +
             ": setup may be running as administrator, which does not see the drives you mapped.\r\r"
             "Please enter the folder's network path instead, such as " +
             (remote.empty() ? std::string("\\\\server\\share") : remote) + "\\Vantiro.";
    return "There is no drive " + drive + " on this computer.\r\r" + kExample;
  }
  if (win::GetDriveTypeA(drive + "\\") == win::DRIVE_NO_ROOT_DIR ||
      win::GetFileAttributesA(drive + "\\") == win::INVALID_FILE_ATTRIBUTES)
    return "Drive " + drive +
           " cannot be used: it has no disk in it, or the place it stands for is missing.\r\r" + kExample;
  return "";
}

// The network folder "\\server\share" must answer before anything is written there.
std::string ShareProblem(const std::string& text, size_t root) {
  std::string share = text.substr(0, root);
  if (!win::EndsWithSeparator(share)) share += '\\';
  const win::DWORD attributes = win::GetFileAttributesA(share);
  if (attributes != win::INVALID_FILE_ATTRIBUTES && (attributes & win::FILE_ATTRIBUTE_DIRECTORY)) return "";
  share.pop_back();
  return "Setup cannot reach the network folder " + share +
         ": the computer or the shared folder is not there, or you may not use it.\r\r" + kExample;
}

}  // namespace

std::string InstallDirProblem(const std::string& text, bool lost_characters) {
  // A drive letter, a colon and a separator, or a network folder "\\server\share": nothing relative to
  // wherever setup happens to run. Windows takes "/" for "\" throughout.
  const size_t root = win::RootLength(text);
  const bool network = root > 0 && text[1] != ':';
  if (root < 3) return kExample;
  // The '?' a lost character became is no character the person typed: naming it would puzzle them.
  if (lost_characters && text.find('?') != std::string::npos)
    return std::string("The folder name holds characters that cannot be used here.\r\r") + kExample;
  if (win::FindForbiddenInName(text, network ? 2 : 3) != std::string::npos)
    return std::string("A folder name cannot contain any of these characters: < > : \" | ? *\r\r") + kExample;
  if (CharacterCount(text) > kMaxInstallDir)
    return "The path is too long: it can have at most " + std::to_string(kMaxInstallDir) +
           " characters.\r\rPlease choose a shorter path.";

  const std::vector<size_t> ends = NameEnds(text, root);
  size_t start = root;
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
  if (std::string problem = network ? ShareProblem(text, root) : DriveProblem(letter); !problem.empty())
    return problem;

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
