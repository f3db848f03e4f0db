/*
 * Parses the catalogue text the build supplies and checks a file's bytes against it.
 * ParseCatalogue splits the text into lines, reads each field with a small parser that accepts
 * exactly one spelling, and on any refusal leaves no entries. Catalogue holds the result with a
 * state: without text it is unchecked and every size matches; with text that fails to parse it is
 * damaged, has no entries, and so finds nothing. FileCheck takes one entry from Find, streams the
 * file's pieces through SHA-256 and compares size and digest once at the end, while
 * NotTheOneMessage words the names that failed.
 */
#include "setup/catalogue.h"

#include <algorithm>

namespace setup {
namespace {

// Bounds far above what the product needs (six files, short names), far below what could hurt.
constexpr std::size_t kMaxText = 4096;
constexpr std::size_t kMaxEntries = 16;
constexpr std::size_t kMaxName = 64;
constexpr std::size_t kMaxSizeDigits = 19;  // below 10^19: fits 64 bits

// A plain file name: letters, digits, '.', '-', '_', not starting with '.'. Nothing a path could hide in.
bool PlainName(std::string_view name) {
  // Names are later compared without regard to case, so this only bounds the name and filters its
  // characters; "" and ".cfg" fail here.
  if (name.empty() || name.size() > kMaxName || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
  });
}

bool ParseSize(std::string_view digits, std::uint64_t& size) {
  // A leading zero is refused unless the size is "0" itself, so "012" fails and each size has one
  // spelling; at most 19 digits keeps the loop below from overflowing.
  if (digits.empty() || digits.size() > kMaxSizeDigits || (digits.size() > 1 && digits.front() == '0'))
    return false;
  size = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case too: one spelling of each digest
}

bool ParseDigest(std::string_view hex, win::Sha256Digest& digest) {
  if (hex.size() != digest.size() * 2) return false;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    // Two hex digits make one byte: "0a" gives 0*16+10 = 10.
    int high = HexValue(hex[2 * i]), low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    digest[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

bool ParseCatalogue(std::string_view text, std::vector<CatalogueEntry>& entries) {
  entries.clear();
  // Requiring a final newline means every line below has its '\n', so end is never npos and
  // remove_prefix stays in range.
  if (text.empty() || text.size() > kMaxText || text.back() != '\n') return false;
  std::vector<CatalogueEntry> parsed;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // Checked before the line is parsed, so a seventeenth line fails even when it is well-formed.
    if (parsed.size() == kMaxEntries) return false;
    // A third space would fall into the digest field and fail its length or hex check.
    const std::size_t first = line.find(' '), second = line.find(' ', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return false;
    CatalogueEntry entry;
    entry.name = std::string(line.substr(0, first));
    if (!PlainName(entry.name) || !ParseSize(line.substr(first + 1, second - first - 1), entry.size) ||
        !ParseDigest(line.substr(second + 1), entry.digest))
      return false;
    // Windows names ignore case: two spellings of one name would be two answers for one file.
    for (const CatalogueEntry& earlier : parsed)
      if (SameNameIgnoringCase(earlier.name, entry.name)) return false;
    parsed.push_back(std::move(entry));
  }
  // The caller's vector stays cleared until the whole text has parsed.
  entries = std::move(parsed);
  return true;
}

Catalogue Catalogue::BuiltIn() { return FromText(BuiltInCatalogueText()); }

Catalogue Catalogue::FromText(std::optional<std::string_view> text) {
  Catalogue catalogue;
  if (!text) return catalogue;
  // ParseCatalogue clears entries_ on failure, so a damaged catalogue finds no name.
  catalogue.state_ = ParseCatalogue(*text, catalogue.entries_) ? State::kChecked : State::kDamaged;
  return catalogue;
}

const CatalogueEntry* Catalogue::Find(std::string_view name) const {
  for (const CatalogueEntry& entry : entries_)
    if (SameNameIgnoringCase(entry.name, name)) return &entry;
  return nullptr;
}

bool Catalogue::SizeMatches(std::string_view name, std::uint64_t size) const {
  // An unchecked catalogue accepts any size; a damaged one reaches Find, gets nullptr and refuses.
  if (!checked()) return true;
  const CatalogueEntry* entry = Find(name);
  return entry && entry->size == size;
}

void FileCheck::Add(std::string_view piece) {
  // The count continues past the entry's size even when hashing stops, so Passed sees the overrun.
  size_ += piece.size();
  if (entry_ && size_ <= entry_->size) sha_.Add(piece);  // past the size it fails anyway: hash no more
}

bool FileCheck::Passed() {
  win::Sha256Digest digest{};
  // Finish runs only after the entry and the size have matched.
  return entry_ && size_ == entry_->size && sha_.Finish(digest) && digest == entry_->digest;
}

std::string NotTheOneMessage(const std::vector<std::string>& names) {
  if (names.size() == 1)
    return "The file " + names.front() +
           " in this folder is not the one this setup was made for: it may be damaged or changed. Download "
           "the product again.";
  // For "a", "b", "c" this builds "a, b and c"; for two names, "a and b".
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return "The files " + list +
         " in this folder are not the ones this setup was made for: they may be damaged or changed. Download "
         "the product again.";
}

}  // namespace setup
