// The SHA-256 on Windows, from the system's own cryptography (BCrypt): Debian
// builds no Nettle for Windows.
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <cstdint>
#include <new>

#include "study/model_digest.h"

namespace voran {

namespace {

// The provider and the hash object, given back however the digest ends.
struct Sha256 {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~Sha256() {
    if (hash != nullptr) BCryptDestroyHash(hash);
    if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

bool succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

// The system's SHA-256 fails only when it cannot have the memory of its
// objects: that is what the failure is told as.
std::string sha256Hex(std::string_view bytes) {
  Sha256 sha;
  if (!succeeded(
          BCryptOpenAlgorithmProvider(&sha.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
      !succeeded(BCryptCreateHash(sha.algorithm, &sha.hash, nullptr, 0, nullptr, 0, 0))) {
    throw std::bad_alloc();
  }
  // BCryptHashData counts in ULONG: longer texts go in parts.
  constexpr std::size_t kPart = 1u << 30;
  while (true) {
    const std::size_t size = bytes.size() < kPart ? bytes.size() : kPart;
    auto* const data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
    if (!succeeded(BCryptHashData(sha.hash, data, static_cast<ULONG>(size), 0))) {
      throw std::bad_alloc();
    }
    bytes.remove_prefix(size);
    if (bytes.empty()) break;
  }
  std::uint8_t digest[32];
  if (!succeeded(BCryptFinishHash(sha.hash, digest, sizeof digest, 0))) throw std::bad_alloc();
  return digestHex(digest);
}

}  // namespace voran
