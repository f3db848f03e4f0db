// The name lookup every implementation shares: a dotted address, then the Windows directory's hosts
// file, then the system's own lookup, with names under ".invalid" stopped before they reach it. Only
// the system's lookup and the start count are per-OS (posix/winsock.cc, win32/winsock.cc).
#include "win/winsock.h"

#include "win/files.h"
#include "win/hosts_file.h"

namespace win {
namespace {

bool NotFound() {
  WSASetLastError(WSAHOST_NOT_FOUND);
  return false;
}

// Read afresh on every lookup, so an edit counts at once. A hosts file is small; one that is not is
// read no further than a megabyte.
bool LookUpHostsFile(const std::string& name, std::uint32_t& address) {
  constexpr std::size_t kMostRead = std::size_t{1} << 20;
  std::string text;
  const std::string path = WindowsDirectory() + "\\system32\\drivers\\etc\\hosts";
  ReadFileInPieces(path, [&](std::string_view piece) {
    if (text.size() < kMostRead) text.append(piece.substr(0, kMostRead - text.size()));
  });
  // A file that could not be read, or only in part, is looked through for what was read.
  return FindInHostsFile(text, name, address);
}

// ".invalid" is reserved: no such name exists anywhere, and a resolver that answers one anyway (some
// make up answers for every name) would send the caller to a host that is not the one it meant.
bool UnderInvalid(const std::string& name) {
  std::string lower;
  for (char c : name) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  while (!lower.empty() && lower.back() == '.') lower.pop_back();
  const std::string suffix = ".invalid";
  return lower == "invalid" || (lower.size() > suffix.size() &&
                                lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0);
}

}  // namespace

bool ResolveHostName(const std::string& name, std::uint32_t& address) {
  return ResolveHostName(name, address, SystemResolveHostName);
}

bool ResolveHostName(const std::string& name, std::uint32_t& address, SystemLookup system_lookup) {
  if (!WinsockStarted()) return false;  // the lookups in the file too
  if (ParseDottedAddress(name, address)) return true;
  if (name.empty() || name.find('\0') != std::string::npos) return NotFound();
  if (LookUpHostsFile(name, address)) return true;
  if (UnderInvalid(name)) return NotFound();
  return system_lookup(name, address);
}

}  // namespace win
