// The catalogue a test program's installer carries: the test hands in the text (or none, an unchecked
// build, the default), in place of the one the build writes into the real program.
#pragma once

#include <optional>
#include <string>

namespace testing_support {

void UseCatalogue(std::optional<std::string> text);

// The catalogue line of one file: its name, size and SHA-256.
std::string CatalogueLine(const std::string& name, const std::string& bytes);

}  // namespace testing_support
