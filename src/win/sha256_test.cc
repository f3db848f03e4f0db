#include "win/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "win/hex.h"

namespace win {
namespace {

std::string HexOf(const Sha256Digest& digest) {
  std::string text;
  for (std::uint8_t byte : digest) text += Hex(byte, 2);
  return text;
}

// The published test vectors, and a long input split unevenly: pieces must chain like one run.
TEST(Sha256, GivesThePublishedDigestsWhateverThePieces) {
  struct Case {
    std::string bytes;
    std::size_t piece;  // handed over this many bytes at a time
    const char* digest;
  };
  const Case cases[] = {
      {"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", 3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 7,
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), 65537, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    Sha256 sha;
    for (std::size_t at = 0; at < c.bytes.size(); at += c.piece)
      sha.Add(std::string_view(c.bytes).substr(at, c.piece));
    Sha256Digest digest{};
    ASSERT_TRUE(sha.Finish(digest));
    EXPECT_EQ(HexOf(digest), c.digest) << c.bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace win
