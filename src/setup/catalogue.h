// The catalogue of the product this program was built for: the name, size and SHA-256 of each file the
// product ships, written into the program by the build (setup.exe carries it as a resource, which its
// signature covers). The installer installs only bytes it names. Parsing allocates; nothing blocks.
//
// Its text is a line a file, "NAME SIZE SHA256\n" (decimal size, 64 lower-case hex digits), and is read
// as if hostile: bounded in size and lines, every field checked, a name at most once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/sha256.h"

namespace setup {

struct CatalogueEntry {
  std::string name;
  std::uint64_t size = 0;
  win::Sha256Digest digest{};
};

// The entries of a catalogue's text, or false when the text is not a whole, well-formed catalogue of at
// least one file within the bounds (any line that does not parse refuses the whole text).
bool ParseCatalogue(std::string_view text, std::vector<CatalogueEntry>& entries);

// The text the build wrote into this program, or nothing for a build made without a catalogue. Each
// program links its own: the Linux program's is compiled in, setup.exe's is read from its resource, and
// a test or tool hands in the text it made.
std::optional<std::string_view> BuiltInCatalogueText();

class Catalogue {
 public:
  enum class State {
    kUnchecked,  // built without a catalogue: files are installed unchecked
    kChecked,    // files are installed only as the catalogue names them
    kDamaged,    // the built-in text does not parse: no file passes
  };

  // The program's own catalogue (BuiltInCatalogueText).
  static Catalogue BuiltIn();
  // One parsed from `text`; nothing for an unchecked build.
  static Catalogue FromText(std::optional<std::string_view> text);

  State state() const { return state_; }
  bool checked() const { return state_ != State::kUnchecked; }
  // The entry of `name`, or nullptr: a file the product does not ship (and so one never installed).
  const CatalogueEntry* Find(std::string_view name) const;
  // True when a file of `size` bytes may be `name`'s: always in an unchecked build.
  bool SizeMatches(std::string_view name, std::uint64_t size) const;

 private:
  State state_ = State::kUnchecked;
  std::vector<CatalogueEntry> entries_;
};

// Checks one file's bytes against its entry as a copy hands them over, without keeping them.
class FileCheck {
 public:
  explicit FileCheck(const CatalogueEntry* entry) : entry_(entry) {}
  void Add(std::string_view piece);
  // True when the bytes added are the entry's: its size and its digest. Call once, after the last piece.
  bool Passed();

 private:
  const CatalogueEntry* entry_;  // nullptr: the file is not in the catalogue, and never passes
  win::Sha256 sha_;
  std::uint64_t size_ = 0;
};

// What the person is told of files in the product folder that are not the ones the catalogue names.
std::string NotTheOneMessage(const std::vector<std::string>& names);

}  // namespace setup
