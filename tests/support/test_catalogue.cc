/*
 * Lets a test set the catalogue text that setup::BuiltInCatalogueText hands to the code under
 * test, and builds catalogue lines for that text. The text lives in a file-local optional, and the
 * returned view points into it, so a later UseCatalogue call invalidates views taken earlier.
 */
#include "support/test_catalogue.h"

#include "setup/catalogue.h"
#include "win/hex.h"
#include "win/sha256.h"

namespace testing_support {
namespace {
std::optional<std::string> catalogue_text;
}

void UseCatalogue(std::optional<std::string> text) { catalogue_text = std::move(text); }

std::string CatalogueLine(const std::string& name, const std::string& bytes) {
  win::Sha256 sha;
  sha.Add(bytes);
  win::Sha256Digest digest{};
  sha.Finish(digest);
  std::string line = name + " " + std::to_string(bytes.size()) + " ";
  // Each digest byte becomes two hex digits.
  for (std::uint8_t byte : digest) line += win::Hex(byte, 2);
  return line + "\n";
}

}  // namespace testing_support

namespace setup {

std::optional<std::string_view> BuiltInCatalogueText() {
  // No text set gives nullopt, which stands for an unchecked build.
  if (!testing_support::catalogue_text) return std::nullopt;
  return std::string_view(*testing_support::catalogue_text);
}

}  // namespace setup
