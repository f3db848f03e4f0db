// SHA-256 of bytes handed over in pieces, computed by the system's own implementation (CNG's BCrypt on
// Windows, loaded from the system folder; Nettle on Linux), which uses the processor's SHA instructions
// where it has them. Owns its hash state; blocks only while hashing; runs no handlers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace win {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // Adds the next piece of the bytes, in order.
  void Add(std::string_view piece);
  // The digest of every byte added. False when the system could not compute it (BCrypt would not load
  // or failed): a caller that checks bytes against a digest then takes them as not matching. Call once.
  bool Finish(Sha256Digest& digest);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace win
