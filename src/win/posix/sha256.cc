// SHA-256 through Nettle (Debian's libnettle), whose x86 builds pick the processor's SHA instructions
// at run time.
#include "win/sha256.h"

#include <nettle/sha2.h>

namespace win {

struct Sha256::State {
  sha256_ctx context;
};

Sha256::Sha256() : state_(std::make_unique<State>()) { sha256_init(&state_->context); }

Sha256::~Sha256() = default;

void Sha256::Add(std::string_view piece) {
  sha256_update(&state_->context, piece.size(), reinterpret_cast<const std::uint8_t*>(piece.data()));
}

bool Sha256::Finish(Sha256Digest& digest) {
  sha256_digest(&state_->context, digest.size(), digest.data());
  return true;
}

}  // namespace win
