/*
 * Writes each byte as two digits, high half first, so 0x0a keeps its zero: "0a".
 */
#include "study/model_digest.h"

namespace voran {

std::string digestHex(const std::uint8_t (&digest)[32]) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

}  // namespace voran
