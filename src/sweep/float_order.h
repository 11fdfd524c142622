// Single-precision values in their order on the number line, as whole
// numbers: neighbouring singles have neighbouring keys, so that a search can
// halve an interval of singles down to two adjacent ones. Both zeros have
// the key 0 (a model file cannot tell them apart: "-0" reads as 0).
#ifndef VORAN_SWEEP_FLOAT_ORDER_H_
#define VORAN_SWEEP_FLOAT_ORDER_H_

#include <bit>
#include <cstdint>

namespace voran {

// REQUIRES: value is finite.
inline std::int64_t orderKey(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::int64_t magnitude = bits & 0x7fffffffu;
  return (bits >> 31) != 0 ? -magnitude : magnitude;
}

inline float fromOrderKey(std::int64_t key) {
  const std::uint32_t magnitude = static_cast<std::uint32_t>(key < 0 ? -key : key);
  return std::bit_cast<float>(key < 0 ? magnitude | 0x80000000u : magnitude);
}

// The singles in their total order, -0 just before 0 (for ranks among
// values where the two zeros are told apart), as whole numbers: a positive
// single's bits as they are, a negative one's with its magnitude turned
// over, so that the larger it is the lower. REQUIRES: value is not a NaN.
inline std::int32_t totalOrderKey(float value) {
  const auto bits = std::bit_cast<std::int32_t>(value);
  return bits < 0 ? bits ^ 0x7fffffff : bits;
}

inline float fromTotalOrderKey(std::int32_t key) {
  return std::bit_cast<float>(key < 0 ? key ^ 0x7fffffff : key);
}

}  // namespace voran

#endif  // VORAN_SWEEP_FLOAT_ORDER_H_
