// The hosts file's text form: "address name [name...]" lines, '#' starting a comment. Pure text work,
// shared by every implementation of the name lookup.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace win {

// "a.b.c.d" with four decimal parts of 0..255 to an address in host byte order.
bool ParseDottedAddress(const std::string& text, std::uint32_t& address);

// The address of the first IPv4 line of `hosts` that names `name` (compared without regard to case).
// Lines for other address families and lines whose address does not parse are passed over.
bool FindInHostsFile(std::istream& hosts, const std::string& name, std::uint32_t& address);

}  // namespace win
