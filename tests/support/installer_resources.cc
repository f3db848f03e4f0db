/*
 * Reads the named file whole and in binary from SETUP_RESOURCES_DIR; a file that cannot be opened
 * gives "".
 */
#include "support/installer_resources.h"

#include <fstream>
#include <sstream>

namespace testing_support {

std::string InstallerResource(const std::string& name) {
  std::ifstream in(std::string(SETUP_RESOURCES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testing_support
