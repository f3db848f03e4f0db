#include "setup/move_record.h"

#include <charconv>
#include <string_view>

#include "win/files.h"
#include "win/hex.h"

namespace setup {
namespace {

// The first line names the format; each move is a line "name|target|size|checksum" ('|' is a character
// no Windows name holds), lines end with CR LF.
constexpr std::string_view kHeader = "setup moved files 1";

bool ParseNumber(std::string_view text, int base, std::uint64_t& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseLine(std::string_view line, MovedFile& moved) {
  std::string_view fields[4];
  for (int i = 0; i < 4; ++i) {
    std::size_t bar = line.find('|');
    if ((bar == std::string_view::npos) != (i == 3)) return false;
    fields[i] = line.substr(0, bar);
    line.remove_prefix(bar == std::string_view::npos ? line.size() : bar + 1);
  }
  if (fields[0].empty() || fields[1].empty()) return false;
  moved.name = fields[0];
  moved.target = fields[1];
  return ParseNumber(fields[2], 10, moved.fingerprint.size) &&
         ParseNumber(fields[3], 16, moved.fingerprint.checksum);
}

bool SameTarget(const std::string& a, const std::string& b) {
  if (a.size() == b.size()) {
    bool equal = true;
    for (std::size_t i = 0; i < a.size() && equal; ++i) {
      auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      equal = lower(a[i]) == lower(b[i]);
    }
    if (equal) return true;
  }
  return win::SameFile(a, b);
}

}  // namespace

bool FingerprintOf(const std::string& path, FileFingerprint& fingerprint) {
  std::uint64_t size = 0, hash = 14695981039346656037ull;  // FNV-1a's offset basis
  bool read = win::ReadFileInPieces(path, [&](std::string_view piece) {
    size += piece.size();
    for (unsigned char byte : piece) hash = (hash ^ byte) * 1099511628211ull;
  });
  if (!read) return false;
  fingerprint = {size, hash};
  return true;
}

void MoveRecord::Load(const std::string& folder) {
  path_ = folder + kMoveRecordName;
  moves_.clear();
  std::string text;
  if (!win::ReadFileInPieces(path_, [&](std::string_view piece) { text += piece; })) return;
  std::string_view rest = text;
  bool first = true;
  while (!rest.empty()) {
    std::size_t end = rest.find("\r\n");
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    if (first && line != kHeader) return;  // not a record this installer wrote
    MovedFile moved;
    if (!first && ParseLine(line, moved)) Add(moved);
    first = false;
  }
}

bool MoveRecord::Save() const {
  std::string text = std::string(kHeader) + "\r\n";
  for (const MovedFile& moved : moves_)
    text += moved.name + "|" + moved.target + "|" + std::to_string(moved.fingerprint.size) + "|" +
            win::Hex(moved.fingerprint.checksum, 16) + "\r\n";
  return win::ReplaceFileContents(path_, text);
}

void MoveRecord::Remove() const { win::DeleteFileA(path_); }

bool MoveRecord::HoldsWhole(const std::string& name, const std::string& target) const {
  for (const MovedFile& moved : moves_) {
    if (moved.name != name || !SameTarget(moved.target, target)) continue;
    FileFingerprint now;
    return FingerprintOf(target, now) && now == moved.fingerprint;
  }
  return false;
}

void MoveRecord::Add(const MovedFile& moved) {
  std::erase_if(moves_, [&](const MovedFile& m) { return m.name == moved.name; });
  moves_.push_back(moved);
}

}  // namespace setup
