/*
 * Hashes the whole text in one update with Nettle; digestHex takes exactly 32 bytes, which
 * SHA256_DIGEST_SIZE is.
 */
#include <nettle/sha2.h>

#include "study/model_digest.h"

namespace voran {

std::string sha256Hex(std::string_view bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
  return digestHex(digest);
}

}  // namespace voran
