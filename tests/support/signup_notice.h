// What the sign-up server receives: the product, its version, the local time and the address typed,
// checked as the bytes that arrived. Shared by the sign-up notice's tests.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace testing_support {

// "Vantiro 1.1 - 2026-12-11 14:05:09 - " and the address, nothing else.
inline void ExpectNotice(const std::string& bytes, const std::string& email) {
  static const std::regex kStamp("Vantiro 1\\.1 - \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - ");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(bytes, m, kStamp) && m.position(0) == 0) << bytes;
  EXPECT_EQ(bytes.substr(static_cast<size_t>(m.length(0))), email);
}

}  // namespace testing_support
