// The SHA-256 of a model file's bytes, so that tables and plans saved as data
// name the very file they were computed from.
#ifndef VORAN_STUDY_MODEL_DIGEST_H_
#define VORAN_STUDY_MODEL_DIGEST_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// 64 lower-case hexadecimal digits. One form for each system
// (model_digest_posix.cc with Nettle, model_digest_windows.cc with BCrypt).
std::string sha256Hex(std::string_view bytes);

// The digest's 32 bytes as the 64 digits sha256Hex gives.
std::string digestHex(const std::uint8_t (&digest)[32]);

}  // namespace voran

#endif  // VORAN_STUDY_MODEL_DIGEST_H_
