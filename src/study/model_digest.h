// The SHA-256 of a model file's bytes, so that tables and plans saved as data
// name the very file they were computed from.
#ifndef VORAN_STUDY_MODEL_DIGEST_H_
#define VORAN_STUDY_MODEL_DIGEST_H_

#include <string>
#include <string_view>

namespace voran {

// 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace voran

#endif  // VORAN_STUDY_MODEL_DIGEST_H_
