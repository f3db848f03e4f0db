// setup.exe's catalogue: its resource CATALOGUE, which the build writes from the product's folder and
// the program's signature covers. A build without one has no such resource.
#include "setup/catalogue.h"
#include "win/win32/program_resource.h"

namespace setup {

std::optional<std::string_view> BuiltInCatalogueText() {
  std::string_view text;
  if (!win::win32::ProgramResource(L"CATALOGUE", text)) return std::nullopt;
  return text;
}

}  // namespace setup
