// The record of the shipped files an installer moved out of the product folder: each one's name, where
// it went, its size and checksum. It lives in the product folder (kMoveRecordName), is replaced in one
// step before any source is deleted, and lets a run after an interrupted one take a file that is no
// longer in the product folder, but whole at its target, as installed. Blocks on the disk; no handlers.
//
// The product folder may be writable by every user while the installer runs as administrator, so the
// record is read as untrusted input: its size, line length and number of moves are bounded, and a record
// that names any target other than this run's own for that file is trusted for nothing (its targets are
// never opened, and nothing is deleted on its word).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

inline constexpr const char* kMoveRecordName = "setup.moved";

// What a file holds, in short: its size and the 64-bit XXH3 checksum of its bytes.
struct FileFingerprint {
  std::uint64_t size = 0;
  std::uint64_t checksum = 0;
  bool operator==(const FileFingerprint&) const = default;
};

// Takes a fingerprint of bytes handed over in pieces, as a copy reads them.
class Fingerprinter {
 public:
  Fingerprinter();
  ~Fingerprinter();
  Fingerprinter(const Fingerprinter&) = delete;
  Fingerprinter& operator=(const Fingerprinter&) = delete;
  void Add(std::string_view piece);
  FileFingerprint Result() const;

 private:
  struct State;
  State* state_;
  std::uint64_t size_ = 0;
};

// Reads the whole file (a Windows path). False when it cannot be read to its end.
bool FingerprintOf(const std::string& path, FileFingerprint& fingerprint);

struct MovedFile {
  std::string name;    // the shipped file's name in the product folder
  std::string target;  // where it was moved (a Windows path)
  FileFingerprint fingerprint;
};

// A shipped file and where this run installs it.
struct ShippedTarget {
  std::string name;
  std::string target;
};

// The moves a record's text lists, or false when the text is not a whole, well-formed record of this
// format within the bounds (any line that does not parse refuses the whole text).
bool ParseMoveRecord(std::string_view text, std::vector<MovedFile>& moves);

class MoveRecord {
 public:
  enum class Found {
    kNone,     // no record in the product folder
    kTrusted,  // a record of moves to this run's own targets
    kRefused,  // unreadable, malformed, too large, of another format, or naming other targets
  };

  // Reads the record of `folder` (a Windows path ending in a backslash), trusting it only when each
  // move it lists is of one of `targets` to that file's target. A record found but not trusted reads as
  // an empty one.
  void Load(const std::string& folder, const std::vector<ShippedTarget>& targets);
  Found found() const { return found_; }
  // Writes the record durably, replacing the previous one in one step; false when it cannot.
  bool Save() const;
  // Deletes the record: the move it describes is over, or can no longer be finished.
  void Remove() const;

  // True when `name` is recorded as moved (to this run's target for it, as Load checked).
  bool Recorded(const std::string& name) const;
  // True when `name` is recorded as moved and its target still holds it whole.
  bool HoldsWhole(const std::string& name) const;
  // Records a move, in place of an earlier one of the same name.
  void Add(const MovedFile& moved);
  // Keeps only the entries `keep` approves of.
  template <class Keep>
  void Filter(Keep keep) {
    std::erase_if(moves_, [&](const MovedFile& moved) { return !keep(moved); });
  }
  bool empty() const { return moves_.empty(); }

 private:
  std::string path_;
  Found found_ = Found::kNone;
  std::vector<MovedFile> moves_;
};

}  // namespace setup
