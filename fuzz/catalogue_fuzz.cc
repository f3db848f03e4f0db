// The product's catalogue, parsed as if hostile: any bytes either are refused or give entries within
// the bounds (plain names, distinct without regard to case), which written back give the very same
// text: one spelling of each catalogue, so no two texts mean one thing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "setup/catalogue.h"
#include "win/hex.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "catalogue: %s\n", what);
  std::abort();
}

}  // namespace

// The fuzz target links no program's catalogue: none is built in.
std::optional<std::string_view> setup::BuiltInCatalogueText() { return std::nullopt; }

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<setup::CatalogueEntry> entries;
  if (!setup::ParseCatalogue(text, entries)) {
    Check(entries.empty(), "a refused text left entries");
    return 0;
  }
  Check(!entries.empty() && entries.size() <= 16, "entries out of bounds");
  std::string written;
  for (const setup::CatalogueEntry& entry : entries) {
    Check(!entry.name.empty() && entry.name.size() <= 64 &&
              entry.name.find_first_of("\\/: \r\n") == std::string::npos,
          "a name that is not a plain file name");
    written += entry.name + " " + std::to_string(entry.size) + " ";
    for (std::uint8_t byte : entry.digest) written += win::Hex(byte, 2);
    written += "\n";
  }
  Check(written == text, "the entries do not write back to the text");
  const setup::Catalogue catalogue = setup::Catalogue::FromText(text);
  for (const setup::CatalogueEntry& entry : entries)
    Check(catalogue.Find(entry.name) && catalogue.Find(entry.name)->size == entry.size, "an entry not found");
  return 0;
}
