/*
 * Parses the plain text of a hosts file. ParseDottedAddress reads one strict four-part decimal
 * IPv4 address. FindInHostsFile walks the text line by line, cuts each '#' comment, splits what is
 * left at blanks, and checks every field after an address that parses against the name.
 */
#include "win/hosts_file.h"

#include <vector>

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
    // At most three digits a part, so `part` stays below 1000; a fourth digit is left at `i` and
    // then fails the '.' or end check.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
      part = part * 10 + static_cast<unsigned>(text[i++] - '0');
      ++digits;
    }
    // A leading zero is refused on any part longer than one digit: "0" passes, "01" fails.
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

bool FindInHostsFile(std::string_view hosts, const std::string& name, std::uint32_t& address) {
  while (!hosts.empty()) {
    // With "\r\n" endings the '\n' makes an empty line of its own, which has no fields and is
    // skipped.
    std::size_t end = hosts.find_first_of("\r\n");
    std::string_view line = hosts.substr(0, end);
    hosts = end == std::string_view::npos ? std::string_view() : hosts.substr(end + 1);
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // The line's fields, separated by blanks.
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == ' ' || line[i] == '\t' || line[i] == '\v' || line[i] == '\f') {
        ++i;
        continue;
      }
      std::size_t stop = line.find_first_of(" \t\v\f", i);
      if (stop == std::string_view::npos) stop = line.size();
      fields.emplace_back(line.substr(i, stop - i));
      i = stop;
    }
    std::uint32_t line_address;
    // Lines whose first field is not a dotted IPv4 address, such as "::1 localhost", are passed
    // over.
    if (fields.empty() || !ParseDottedAddress(fields[0], line_address)) continue;
    // Only the first matching line counts; later lines for the same name are never read.
    for (std::size_t f = 1; f < fields.size(); ++f) {
      if (EqualNoCase(fields[f], name)) {
        address = line_address;
        return true;
      }
    }
  }
  return false;
}

}  // namespace win
