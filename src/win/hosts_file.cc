#include "win/hosts_file.h"

#include <sstream>

#include "win/codepage.h"

namespace win {

bool ParseDottedAddress(const std::string& text, std::uint32_t& address) {
  std::uint32_t value = 0;
  int parts = 0;
  std::size_t i = 0;
  while (parts < 4) {
    std::size_t digits = 0;
    unsigned part = 0;
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
      part = part * 10 + static_cast<unsigned>(text[i++] - '0');
      ++digits;
    }
    if (digits == 0 || part > 255 || (digits > 1 && text[start] == '0'))
      return false;  // no octal look-alikes
    value = value << 8 | part;
    if (++parts < 4) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
  }
  if (i != text.size()) return false;
  address = value;
  return true;
}

bool FindInHostsFile(std::istream& hosts, const std::string& name, std::uint32_t& address) {
  std::string line;
  while (std::getline(hosts, line)) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string field;
    std::uint32_t line_address;
    if (!(fields >> field) || !ParseDottedAddress(field, line_address)) continue;
    while (fields >> field) {
      if (EqualNoCase(field, name)) {
        address = line_address;
        return true;
      }
    }
  }
  return false;
}

}  // namespace win
