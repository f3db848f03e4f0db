#include "setup/move_record.h"

#include <algorithm>
#include <charconv>

#include "win/codepage.h"
#include "win/files.h"
#include "win/hex.h"

// Header-only, compiled into this file alone: the same code on every build, MinGW's included.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace setup {
namespace {

// The first line names the format; each move is a line "name|target|size|checksum", lines end with
// CR LF. The name is read up to the first '|' (a shipped name holds none) and the size and checksum
// from the last two: in a double-byte code page '|' is also the second byte of some characters of
// the target ("\x83\x7C"). Format 2's checksum was another function: such a record is refused.
constexpr std::string_view kHeader = "setup moved files 3";

// Bounds on what is read: a record this installer writes holds one line per shipped file, each with
// one target path.
constexpr std::size_t kMaxMoves = 8;
constexpr std::size_t kMaxLineBytes = 2048;
constexpr std::size_t kMaxRecordBytes = kHeader.size() + 2 + kMaxMoves * (kMaxLineBytes + 2);

bool ParseNumber(std::string_view text, int base, std::uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// No control character in a name or path: a NUL would cut the path short where it is used.
bool Printable(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

bool ParseLine(std::string_view line, MovedFile& moved) {
  if (line.size() > kMaxLineBytes) return false;
  std::size_t first = line.find('|');
  std::size_t last = line.rfind('|');
  if (first == std::string_view::npos || last == first) return false;
  std::size_t middle = line.rfind('|', last - 1);
  if (middle == first) return false;  // three fields only
  std::string_view name = line.substr(0, first), target = line.substr(first + 1, middle - first - 1);
  if (name.empty() || target.empty() || !Printable(name) || !Printable(target)) return false;
  moved.name = name;
  moved.target = target;
  return ParseNumber(line.substr(middle + 1, last - middle - 1), 10, moved.fingerprint.size) &&
         ParseNumber(line.substr(last + 1), 16, moved.fingerprint.checksum);
}

// A path of a drive letter ("C:\..."): one that names no other machine, so opening it for its
// identity reaches no server a record's writer chose.
bool OnADrive(const std::string& path) {
  return path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
         path[2] == '\\';
}

// The same target however spelled: the same characters but for case (walked by characters, as the
// path checks walk them), else the same file on a local drive.
bool SameTarget(const std::string& recorded, const std::string& target) {
  if (win::EqualNoCase(recorded, target)) return true;
  return OnADrive(recorded) && OnADrive(target) && win::SameFile(recorded, target);
}

}  // namespace

struct Fingerprinter::State {
  XXH3_state_t xxh;  // over-aligned: allocated by the aligned new
};

Fingerprinter::Fingerprinter() : state_(new State) { XXH3_64bits_reset(&state_->xxh); }

Fingerprinter::~Fingerprinter() { delete state_; }

void Fingerprinter::Add(std::string_view piece) {
  size_ += piece.size();
  XXH3_64bits_update(&state_->xxh, piece.data(), piece.size());
}

FileFingerprint Fingerprinter::Result() const { return {size_, XXH3_64bits_digest(&state_->xxh)}; }

bool FingerprintOf(const std::string& path, FileFingerprint& fingerprint) {
  Fingerprinter fingerprinter;
  if (!win::ReadFileInPieces(path, [&](std::string_view piece) { fingerprinter.Add(piece); })) return false;
  fingerprint = fingerprinter.Result();
  return true;
}

bool ParseMoveRecord(std::string_view text, std::vector<MovedFile>& moves) {
  moves.clear();
  if (text.size() > kMaxRecordBytes) return false;
  bool first = true;
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return false;  // cut short
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 2);
    if (first) {
      if (line != kHeader) return false;
      first = false;
      continue;
    }
    MovedFile moved;
    if (moves.size() == kMaxMoves || !ParseLine(line, moved)) return false;
    for (const MovedFile& earlier : moves)
      if (earlier.name == moved.name) return false;
    moves.push_back(std::move(moved));
  }
  return !first;
}

void MoveRecord::Load(const std::string& folder, const std::vector<ShippedTarget>& targets) {
  path_ = folder + kMoveRecordName;
  moves_.clear();
  found_ = Found::kNone;
  if (win::GetFileAttributesA(path_) == win::INVALID_FILE_ATTRIBUTES) return;
  found_ = Found::kRefused;
  std::string text;
  std::vector<MovedFile> moves;
  if (!win::ReadFileUpTo(path_, kMaxRecordBytes, text) || !ParseMoveRecord(text, moves)) return;
  for (MovedFile& moved : moves) {
    auto shipped = std::find_if(targets.begin(), targets.end(), [&](const ShippedTarget& t) {
      return t.name == moved.name && SameTarget(moved.target, t.target);
    });
    if (shipped == targets.end()) return;
    moved.target = shipped->target;  // only this run's own spelling is ever opened
  }
  moves_ = std::move(moves);
  found_ = Found::kTrusted;
}

bool MoveRecord::Save() const {
  std::string text = std::string(kHeader) + "\r\n";
  for (const MovedFile& moved : moves_)
    text += moved.name + "|" + moved.target + "|" + std::to_string(moved.fingerprint.size) + "|" +
            win::Hex(moved.fingerprint.checksum, 16) + "\r\n";
  // A record the next run would refuse is no record: the sources stay instead.
  std::vector<MovedFile> check;
  if (!ParseMoveRecord(text, check) || check.size() != moves_.size()) return false;
  return win::ReplaceFileContents(path_, text);
}

void MoveRecord::Remove() const { win::DeleteFileA(path_); }

bool MoveRecord::Recorded(const std::string& name) const {
  for (const MovedFile& moved : moves_)
    if (moved.name == name) return true;
  return false;
}

bool MoveRecord::HoldsWhole(const std::string& name) const {
  for (const MovedFile& moved : moves_) {
    if (moved.name != name) continue;
    FileFingerprint now;
    return FingerprintOf(moved.target, now) && now == moved.fingerprint;
  }
  return false;
}

void MoveRecord::Add(const MovedFile& moved) {
  std::erase_if(moves_, [&](const MovedFile& m) { return m.name == moved.name; });
  moves_.push_back(moved);
}

}  // namespace setup
