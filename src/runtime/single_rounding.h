// When a sum formed in IEEE double and rounded to single precision is the
// value the store of the same sum formed in extended precision gives: the
// rule behind every quick path of the arithmetic (productSumToFloat, the
// recursion's quick states, its moves by partial state, four at a time). It
// is written here once, as named thresholds and a reference classifier on
// the value; each form decides on the double's bits and cites the
// thresholds, and one test holds every form to the classifier.
//
// Why the rule holds. The sum is a x b + c of three floats; the product of
// two floats is exact in double (and in extended). The sum rounded to 53
// bits and then to 24 equals the sum rounded to 64 and then to 24 unless it
// lands exactly on a point halfway between two floats: rounding is
// monotonic and every such halfway point (25 bits) is a double and an
// extended value, so neither rounding crosses one without reaching it, and
// reaching it in 64 bits means being within half a 64-bit unit of it, which
// rounds to it in 53 bits as well. Halfway points are told by the 29 bits
// below the float significand being 1000...0 in the normal float range;
// below it, the grid of the subnormals is not that simple. A zero sum is
// exact, with the same sign in either format. Past the largest float plus
// half its unit, 2^128 - 2^103, both stores overflow; that point itself is a
// halfway point and rounds up, to infinity, in both.
//
// The forms differ in what they can afford to tell apart:
// - productSumToFloat takes the general path exactly for the sums below the
//   normals and the halfway points (a zero or an overflow is the double's
//   own rounding);
// - the quick states also leave every zero and every overflow to the exact
//   path, which tells the overflow's fault in order;
// - the moves by partial state test only the high 32 bits of a sum's
//   magnitude: past kMayOverflowHigh it may overflow (a few ordinary sums
//   just below the largest float too), and a zero counts as below the
//   normals.
#ifndef VORAN_RUNTIME_SINGLE_ROUNDING_H_
#define VORAN_RUNTIME_SINGLE_ROUNDING_H_

#include <cmath>
#include <cstdint>

namespace voran {

// The sign bit of a double.
inline constexpr std::uint64_t kDoubleSignBit = std::uint64_t{1} << 63;
// The magnitude of 2^-126, the smallest normal float, as a double's bits.
inline constexpr std::uint64_t kSmallestNormalSingleBits = std::uint64_t{1023 - 126} << 52;
// The 29 bits of a double below a float's 24-bit significand, and their
// value at a point halfway between two floats.
inline constexpr int kBelowSingleBits = 52 - 23;
inline constexpr std::uint64_t kBelowSingleMask = (std::uint64_t{1} << kBelowSingleBits) - 1;
inline constexpr std::uint64_t kHalfwayBelowSingle = std::uint64_t{1} << (kBelowSingleBits - 1);
// The magnitude of 2^128 - 2^103 (the largest float plus half its unit): a
// halfway point, and the first sum whose store overflows.
inline constexpr std::uint64_t kOverflowSingleBits =
    std::uint64_t{1023 + 127} << 52 | std::uint64_t{0xFFFFFF} << 28;
// The same thresholds on the high 32 bits of a magnitude: below the normals
// under kSmallestNormalHigh; may overflow from kMayOverflowHigh on, the high
// half of the overflow point (the high half cannot tell sums below it).
inline constexpr std::uint32_t kSmallestNormalHigh =
    static_cast<std::uint32_t>(kSmallestNormalSingleBits >> 32);
inline constexpr std::uint32_t kMayOverflowHigh =
    static_cast<std::uint32_t>(kOverflowSingleBits >> 32);
static_assert(kSmallestNormalHigh == 0x38100000 && kMayOverflowHigh == 0x47EFFFFF);

// What the rule needs to know of one double sum, from its value.
struct SingleRoundingFacts {
  bool zero = false;          // +0 or -0
  bool belowNormals = false;  // nonzero and below 2^-126 in magnitude
  // Finite, at least 2^-126, and exactly halfway between two neighbours on
  // the float grid (an odd multiple of half the float unit of its binade).
  bool halfway = false;
  bool overflows = false;  // at least 2^128 - 2^103, infinite or NaN
  // At least kMayOverflowHigh << 32 (2^128 - 2^107), infinite or NaN.
  bool nearOverflow = false;
};

// The reference classifier, on the value rather than the bits: slow and
// plain, for the tests of every form and nothing else.
inline SingleRoundingFacts singleRoundingFacts(double sum) {
  SingleRoundingFacts facts;
  const double magnitude = std::fabs(sum);
  facts.zero = sum == 0;
  facts.belowNormals = magnitude > 0 && magnitude < std::ldexp(1.0, -126);
  facts.overflows = !(magnitude < std::ldexp(1.0, 128) - std::ldexp(1.0, 103));
  facts.nearOverflow = !(magnitude < std::ldexp(1.0, 128) - std::ldexp(1.0, 107));
  if (std::isfinite(sum) && magnitude >= std::ldexp(1.0, -126)) {
    // magnitude = m 2^e with m in [1/2, 1): the float unit is 2^(e - 24),
    // half of it 2^(e - 25).
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    const double halves = std::ldexp(magnitude, 25 - exponent);
    facts.halfway = halves == std::floor(halves) && std::fmod(halves, 2) == 1;
  }
  return facts;
}

// productSumToFloat's test, on the bits of the double sum: true where the
// rounded double may differ from the store (nonzero below the normals, or a
// halfway point), which then takes the general path.
inline bool sumNeedsGeneralStore(std::uint64_t bits) {
  const std::uint64_t magnitude = bits & ~kDoubleSignBit;
  // Nonzero and below 2^-126 in one comparison: zero wraps to the top.
  const bool belowNormals = magnitude - 1 < kSmallestNormalSingleBits - 1;
  const bool halfway = (bits & kBelowSingleMask) == kHalfwayBelowSingle;
  return belowNormals || halfway;
}

}  // namespace voran

#endif  // VORAN_RUNTIME_SINGLE_ROUNDING_H_
