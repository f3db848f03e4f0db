// The hosts file's text form: "address name [name...]" lines, '#' starting a comment. Pure text work
// of the name lookup every implementation shares (win/winsock.cc).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win {

// "a.b.c.d" with four decimal parts of 0..255 to an address in host byte order.
bool ParseDottedAddress(const std::string& text, std::uint32_t& address);

// The address of the first IPv4 line of `hosts` (the file's text) that names `name` (compared without
// regard to case). Lines for other address families and lines whose address does not parse are passed
// over. Text, not a stream: the stream library would more than double the Windows program's size.
bool FindInHostsFile(std::string_view hosts, const std::string& name, std::uint32_t& address);

}  // namespace win
