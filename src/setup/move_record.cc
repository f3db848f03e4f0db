#include "setup/move_record.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "win/files.h"
#include "win/hex.h"

namespace setup {
namespace {

// The first line names the format; each move is a line "name|target|size|checksum" ('|' is a character
// no Windows name holds), lines end with CR LF.
constexpr std::string_view kHeader = "setup moved files 2";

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

// The checksum of a stream of bytes: FNV-1a's step over 8-byte little-endian words in four lanes, which
// keeps up with the copy (one multiply chain over single bytes took longer than the copy itself);
// bytes short of a whole 32-byte block wait for the next piece, and the last ones go in byte by byte.
class StreamChecksum {
 public:
  void Add(std::string_view piece) {
    while (!piece.empty()) {
      if (held_ == 0 && piece.size() >= kBlock) {
        Block(reinterpret_cast<const unsigned char*>(piece.data()));
        piece.remove_prefix(kBlock);
        continue;
      }
      std::size_t take = std::min(kBlock - held_, piece.size());
      std::memcpy(pending_ + held_, piece.data(), take);
      held_ += take;
      piece.remove_prefix(take);
      if (held_ == kBlock) {
        Block(pending_);
        held_ = 0;
      }
    }
  }
  std::uint64_t Value() const {
    std::uint64_t hash = kBasis;
    for (std::uint64_t lane : lanes_) hash = (hash ^ lane) * kPrime;
    for (std::size_t i = 0; i < held_; ++i) hash = (hash ^ pending_[i]) * kPrime;
    return hash;
  }

 private:
  static constexpr std::size_t kBlock = 32;
  static constexpr std::uint64_t kBasis = 14695981039346656037ull, kPrime = 1099511628211ull;
  void Block(const unsigned char* bytes) {
    for (std::size_t lane = 0; lane < 4; ++lane) {
      std::uint64_t word = 0;
      for (std::size_t i = 0; i < 8; ++i) word |= std::uint64_t{bytes[lane * 8 + i]} << (8 * i);
      lanes_[lane] = (lanes_[lane] ^ word) * kPrime;
    }
  }
  std::uint64_t lanes_[4] = {kBasis, kBasis ^ 1, kBasis ^ 2, kBasis ^ 3};
  unsigned char pending_[kBlock] = {};
  std::size_t held_ = 0;
};

}  // namespace

bool FingerprintOf(const std::string& path, FileFingerprint& fingerprint) {
  std::uint64_t size = 0;
  StreamChecksum checksum;
  bool read = win::ReadFileInPieces(path, [&](std::string_view piece) {
    size += piece.size();
    checksum.Add(piece);
  });
  if (!read) return false;
  fingerprint = {size, checksum.Value()};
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
