// SHA-256 through CNG (bcrypt.dll), loaded at run time from the system folder: the program's import
// table names only the DLLs Windows always takes from there. The algorithm provider is opened once and
// kept for the process; each hash has its own object buffer, which Vista requires of the caller.
#include "win/sha256.h"

#include <algorithm>
#include <string>

#include "win/win32/system_library.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
#include "win/win32/undef_windows.h"
// clang-format on

namespace win {
namespace {

struct Cng {
  decltype(&::BCryptOpenAlgorithmProvider) open = nullptr;
  decltype(&::BCryptGetProperty) property = nullptr;
  decltype(&::BCryptCreateHash) create = nullptr;
  decltype(&::BCryptHashData) hash = nullptr;
  decltype(&::BCryptFinishHash) finish = nullptr;
  decltype(&::BCryptDestroyHash) destroy = nullptr;
  BCRYPT_ALG_HANDLE sha256 = nullptr;
  ULONG object_size = 0;

  template <class F>
  static void Find(HMODULE module, F& f, const char* name) {
    f = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  }

  bool Start() {
    HMODULE module = win32::LoadSystemLibrary(L"bcrypt.dll");
    if (!module) return false;
    Find(module, open, "BCryptOpenAlgorithmProvider");
    Find(module, property, "BCryptGetProperty");
    Find(module, create, "BCryptCreateHash");
    Find(module, hash, "BCryptHashData");
    Find(module, finish, "BCryptFinishHash");
    Find(module, destroy, "BCryptDestroyHash");
    if (!open || !property || !create || !hash || !finish || !destroy) return false;
    if (!BCRYPT_SUCCESS(open(&sha256, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return false;
    ULONG got = 0;
    return BCRYPT_SUCCESS(property(sha256, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&object_size),
                                   sizeof object_size, &got, 0));
  }
};

// The provider, opened on the first hash; nullptr when the system has none.
const Cng* Provider() {
  static Cng cng;
  static const bool started = cng.Start();
  return started ? &cng : nullptr;
}

}  // namespace

struct Sha256::State {
  const Cng* cng = Provider();
  std::string object;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool failed = false;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  State& s = *state_;
  if (!s.cng) {
    s.failed = true;
    return;
  }
  s.object.resize(s.cng->object_size);
  s.failed = !BCRYPT_SUCCESS(s.cng->create(s.cng->sha256, &s.hash, reinterpret_cast<PUCHAR>(s.object.data()),
                                           static_cast<ULONG>(s.object.size()), nullptr, 0, 0));
}

Sha256::~Sha256() {
  if (state_->hash) state_->cng->destroy(state_->hash);
}

void Sha256::Add(std::string_view piece) {
  State& s = *state_;
  // Pieces are a copy's reads (64 KB); a ULONG holds any piece, the loop only guards the type.
  while (!s.failed && !piece.empty()) {
    const ULONG size = static_cast<ULONG>(std::min<std::size_t>(piece.size(), 1u << 30));
    s.failed = !BCRYPT_SUCCESS(
        s.cng->hash(s.hash, reinterpret_cast<PUCHAR>(const_cast<char*>(piece.data())), size, 0));
    piece.remove_prefix(size);
  }
}

bool Sha256::Finish(Sha256Digest& digest) {
  State& s = *state_;
  if (s.failed) return false;
  s.failed = true;  // once only
  return BCRYPT_SUCCESS(s.cng->finish(s.hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
}

}  // namespace win
