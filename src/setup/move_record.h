// The record of the shipped files an installer moved out of the product folder: each one's name, where
// it went, its size and checksum. It lives in the product folder (kMoveRecordName), is replaced in one
// step before any source is deleted, and lets a run after an interrupted one take a file that is no
// longer in the product folder, but whole at its target, as installed. Blocks on the disk; no handlers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

inline constexpr const char* kMoveRecordName = "setup.moved";

// What a file holds, in short: its size and a 64-bit checksum of its bytes (FNV-1a steps in four lanes).
struct FileFingerprint {
  std::uint64_t size = 0;
  std::uint64_t checksum = 0;
  bool operator==(const FileFingerprint&) const = default;
};

// Reads the whole file (a Windows path). False when it cannot be read to its end.
bool FingerprintOf(const std::string& path, FileFingerprint& fingerprint);

struct MovedFile {
  std::string name;    // the shipped file's name in the product folder
  std::string target;  // where it was moved (a Windows path)
  FileFingerprint fingerprint;
};

class MoveRecord {
 public:
  // Reads the record of `folder` (a Windows path ending in a backslash). A missing or unreadable record
  // is an empty one; lines that do not parse are left out.
  void Load(const std::string& folder);
  // Writes the record durably, replacing the previous one in one step; false when it cannot.
  bool Save() const;
  // Deletes the record: the move it describes is over.
  void Remove() const;

  // True when `name` is recorded as moved to `target` (any spelling of that file), and `target` still
  // holds it whole.
  bool HoldsWhole(const std::string& name, const std::string& target) const;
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
  std::vector<MovedFile> moves_;
};

}  // namespace setup
