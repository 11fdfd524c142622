// The extended type against the x87 unit it reproduces, on hosts that have
// one: every operation, comparison, rounding and store on random operands
// and on edge values, bit for bit.
#include "runtime/extended.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/arithmetic_mode.h"
#include "support/random_extended.h"

namespace voran::testing {
namespace {

#if LDBL_MANT_DIG == 64

// Runs the software Extended arithmetic and the host's x87 long double side by side and records
// each result whose bits differ. toLongDouble and fromLongDouble carry a value between the two
// forms bit for bit, so a test can compute a soft and a hard result from the same operands and
// hand both to same(). Operations come from tables of paired functions, operands from a list of
// edge values and from random generators run in parallel. The fixture holds an ArithmeticScope for
// the length of each test. The tests exist only where long double has a 64-bit significand.
long double toLongDouble(Extended x) {
  // Only ten bytes carry the value, while a long double occupies 12 or 16; the rest is padding and
  // is zeroed.
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t significand = x.significand();
  const std::uint16_t signExponent = x.signExponent();
  // In memory the x87 format has the 64-bit significand first and the 16 bits of sign and exponent
  // after it.
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &signExponent, 2);
  long double result;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

// Reads the ten value bytes and ignores the padding, whose content is unspecified; comparing whole
// objects could therefore report equal values as different.
Extended fromLongDouble(long double x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof bytes);
  std::uint64_t significand;
  std::uint16_t signExponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&signExponent, bytes + 8, 2);
  return Extended::fromBits(signExponent, significand);
}

// Any NaN matches any other, whatever its sign and payload. Everything else is compared by bits,
// so 0 and -0 count as different although == would call them equal.
bool same(Extended soft, long double hard) {
  return std::isnan(hard) ? isnan(soft) : soft.sameBits(fromLongDouble(hard));
}
bool same(float soft, float hard) {
  return std::isnan(hard)
             ? std::isnan(soft)
             : std::bit_cast<std::uint32_t>(soft) == std::bit_cast<std::uint32_t>(hard);
}
bool same(double soft, double hard) {
  return std::isnan(hard)
             ? std::isnan(soft)
             : std::bit_cast<std::uint64_t>(soft) == std::bit_cast<std::uint64_t>(hard);
}

constexpr int kRandomOperations = 10'000'000;

class ExtendedX87Test : public ::testing::Test {
 protected:
  // As a member it is constructed before the test body starts and destroyed after the body ends.
  const ArithmeticScope arithmetic_;
};

// One operation in both worlds. Captureless lambdas convert to these plain function pointers.
struct BinaryKind {
  const char* name;
  Extended (*soft)(Extended, Extended);
  long double (*hard)(long double, long double);
};

// Both lambdas of a row must stay the same expression, since the operand type alone selects the
// software or the hardware version.
const BinaryKind kBinaryKinds[] = {
    {"a + b", [](Extended a, Extended b) { return a + b; },
     [](long double a, long double b) { return a + b; }},
    {"a - b", [](Extended a, Extended b) { return a - b; },
     [](long double a, long double b) { return a - b; }},
    {"a * b", [](Extended a, Extended b) { return a * b; },
     [](long double a, long double b) { return a * b; }},
    {"a / b", [](Extended a, Extended b) { return a / b; },
     [](long double a, long double b) { return a / b; }},
};

// The five comparisons of a pair as one bit each.
unsigned comparisons(Extended a, Extended b) {
  // Packing the answers lets one integer comparison check all five operators. For 1 and 2 the
  // result is 2 + 4 = 6, for equal values 1 + 4 + 16 = 21, and for a pair with a NaN it is 0,
  // because every ordered comparison and == are then false.
  return (a == b ? 1u : 0u) | (a < b ? 2u : 0u) | (a <= b ? 4u : 0u) | (a > b ? 8u : 0u) |
         (a >= b ? 16u : 0u);
}
unsigned comparisons(long double a, long double b) {
  return (a == b ? 1u : 0u) | (a < b ? 2u : 0u) | (a <= b ? 4u : 0u) | (a > b ? 8u : 0u) |
         (a >= b ? 16u : 0u);
}

struct UnaryKind {
  const char* name;
  Extended (*soft)(Extended);
  long double (*hard)(long double);
};

// std::rint follows the rounding mode in force, unlike trunc and floor, whose direction is fixed.
const UnaryKind kUnaryKinds[] = {
    {"rint", [](Extended x) { return rint(x); }, [](long double x) { return std::rint(x); }},
    {"trunc", [](Extended x) { return trunc(x); }, [](long double x) { return std::trunc(x); }},
    {"floor", [](Extended x) { return floor(x); }, [](long double x) { return std::floor(x); }},
    {"-x", [](Extended x) { return -x; }, [](long double x) { return -x; }},
    {"fabs", [](Extended x) { return fabs(x); }, [](long double x) { return std::fabs(x); }},
};

// Values at every edge of the two formats and of the float and double stores.
std::vector<Extended> edgeValues() {
  // The L suffix matters: 0x1.0000000000000002p0 is 1 + 2^-63, which a double would round to 1.
  // Several entries surround a tie of a store: 0x1.ffffffp127 is halfway between the largest float
  // and 2^128, with 0x1.fffffe8p127 below it and 0x1.ffffff0000000002p127 just above.
  const long double magnitudes[] = {
      0.0L,
      0x1p-16445L,
      0x1p-16444L,
      0x0.fffffffffffffffep-16382L,
      0x1p-16382L,
      0x1.0000000000000002p-16382L,
      0x1p-150L,
      0x1.0000000000000002p-150L,
      0x1.8p-150L,
      0x1p-149L,
      0x1.8p-149L,
      0x1.fffffcp-127L,
      0x1.fffffdp-127L,
      0x1.fffffep-127L,
      0x1p-126L,
      0x1p-1074L,
      0x1p-1075L,
      0x1p-1022L,
      0.5L,
      1.0L,
      0x1.0000000000000002p0L,
      0x1.000001p0L,
      0x1.0000008p0L,
      1.5L,
      2.5L,
      3.0L,
      0x1p63L - 0.5L,
      0x1p63L,
      0x1p64L,
      0x1.fffffep127L,
      0x1.fffffe8p127L,
      0x1.ffffffp127L,
      0x1.ffffff0000000002p127L,
      0x1p128L,
      0x1.fffffffffffff8p1023L,
      0x1p1024L,
      0x1.fffffffffffffffep16383L,
  };
  std::vector<Extended> values;
  for (const long double m : magnitudes) {
    values.push_back(fromLongDouble(m));
    // Negating the first entry also yields -0, whose sign has to survive the operations.
    values.push_back(fromLongDouble(-m));
  }
  values.push_back(Extended::infinity());
  values.push_back(Extended::infinity(true));
  values.push_back(Extended::quietNaN());
  return values;
}

TEST_F(ExtendedX87Test, ArithmeticAndComparisonsOnEdgeValues) {
  const std::vector<Extended> values = edgeValues();
  for (const BinaryKind& kind : kBinaryKinds) {
    Differences differences(kind.name, static_cast<long>(values.size() * values.size()));
    // Takes all ordered pairs, because a - b and a / b depend on the order, and a pair of equal
    // values covers exact cancellation.
    for (const Extended a : values) {
      for (const Extended b : values) {
        const Extended soft = kind.soft(a, b);
        const long double hard = kind.hard(toLongDouble(a), toLongDouble(b));
        differences.check(same(soft, hard), [&] {
          return hex(a) + " , " + hex(b) + ": " + hex(soft) + " instead of " +
                 hex(fromLongDouble(hard));
        });
      }
    }
  }
  Differences differences("comparisons", static_cast<long>(values.size() * values.size()));
  for (const Extended a : values) {
    for (const Extended b : values) {
      const unsigned soft = comparisons(a, b);
      const unsigned hard = comparisons(toLongDouble(a), toLongDouble(b));
      differences.check(soft == hard, [&] {
        return hex(a) + " , " + hex(b) + ": " + std::to_string(soft) + " instead of " +
               std::to_string(hard);
      });
    }
  }
}

TEST_F(ExtendedX87Test, RandomArithmetic) {
  for (const BinaryKind& kind : kBinaryKinds) {
    Differences differences(kind.name, kRandomOperations / kShare);
    // The same seed is used for each of the four operations.
    inParallel(0x5EED0001, kRandomOperations, [&](Random& random, int) {
      const Extended a = randomExtended(random);
      // Half the second operands are derived from the first, the others drawn independently of it.
      const Extended b = random.coin() ? randomExtended(random) : relatedExtended(random, a);
      const Extended soft = kind.soft(a, b);
      const long double hard = kind.hard(toLongDouble(a), toLongDouble(b));
      differences.check(same(soft, hard), [&] {
        return hex(a) + " , " + hex(b) + ": " + hex(soft) + " instead of " +
               hex(fromLongDouble(hard));
      });
    });
  }
}

TEST_F(ExtendedX87Test, RandomComparisons) {
  Differences differences("comparisons", kRandomOperations / kShare);
  inParallel(0x5EED0002, kRandomOperations, [&](Random& random, int) {
    const Extended a = randomExtended(random);
    const Extended b = random.coin() ? randomExtended(random) : relatedExtended(random, a);
    const unsigned soft = comparisons(a, b);
    const unsigned hard = comparisons(toLongDouble(a), toLongDouble(b));
    differences.check(soft == hard, [&] {
      return hex(a) + " , " + hex(b) + ": " + std::to_string(soft) + " instead of " +
             std::to_string(hard);
    });
  });
}

TEST_F(ExtendedX87Test, RoundingToIntegersAndSigns) {
  const std::vector<Extended> edges = edgeValues();
  for (const UnaryKind& kind : kUnaryKinds) {
    Differences differences(kind.name, kRandomOperations / kShare);
    inParallel(
        0x5EED0003, kRandomOperations + static_cast<int>(edges.size()), [&](Random& random, int i) {
          // The lowest indices walk through the edge values and the later ones draw at random; the
          // count is raised by the number of edges to make room for them.
          const Extended x = i < static_cast<int>(edges.size()) ? edges[i] : randomExtended(random);
          const Extended soft = kind.soft(x);
          const long double hard = kind.hard(toLongDouble(x));
          differences.check(same(soft, hard), [&] {
            return hex(x) + ": " + hex(soft) + " instead of " + hex(fromLongDouble(hard));
          });
        });
  }
}

TEST_F(ExtendedX87Test, StoresToFloatAndDouble) {
  const std::vector<Extended> edges = edgeValues();
  Differences toFloat("store to float", kRandomOperations / kShare);
  Differences toDouble("store to double", kRandomOperations / kShare);
  inParallel(0x5EED0004, kRandomOperations + static_cast<int>(edges.size()),
             [&](Random& random, int i) {
               Extended x = i < static_cast<int>(edges.size()) ? edges[i] : randomExtended(random);
               // Doubles reach from 2^-1074 to just under 2^1024, a small part of the extended
               // exponent range. Setting the exponent to -1080 to 1030 makes values at both limits
               // frequent. The integer bit is set as well, because a subnormal x would lack it.
               if (i % 4 == 0 && isfinite(x) && !iszero(x)) {  // near the double range
                 x = withExponent(signbit(x), Extended::kBias + random.between(-1080, 1030),
                                  x.significand() | Extended::kIntegerBit);
               }
               const float softFloat = x.toFloat();
               const float hardFloat = static_cast<float>(toLongDouble(x));
               toFloat.check(same(softFloat, hardFloat), [&] {
                 return hex(x) + ": " + hex(softFloat) + " instead of " + hex(hardFloat);
               });
               const double softDouble = x.toDouble();
               const double hardDouble = static_cast<double>(toLongDouble(x));
               toDouble.check(same(softDouble, hardDouble), [&] {
                 return hex(x) + ": " + hex(softDouble) + " instead of " + hex(hardDouble);
               });
             });
}

TEST_F(ExtendedX87Test, ExactConversions) {
  Differences fromFloat("from float", kRandomOperations / kShare);
  Differences fromDouble("from double", kRandomOperations / kShare);
  Differences fromInt("from int32", kRandomOperations / kShare);
  Differences fromInt64("from int64", kRandomOperations / kShare);
  Differences fromUint32("from uint32", kRandomOperations / kShare);
  Differences toInt64("truncation to int64", kRandomOperations / kShare);
  inParallel(0x5EED0005, kRandomOperations, [&](Random& random, int) {
    const std::uint64_t bits = random.next();
    // Any 32-bit pattern is taken, so infinities, NaNs and subnormals occur too.
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    fromFloat.check(same(Extended(f), static_cast<long double>(f)), [&] { return hex(f); });
    const double d = std::bit_cast<double>(bits);
    fromDouble.check(same(Extended(d), static_cast<long double>(d)), [&] { return hex(d); });
    // Integers of every length.
    const int length = random.between(0, 63);
    // Keeps the top length bits, so a length of 5 gives 0 to 31. Length 0 is separate because
    // shifting by 64 is undefined.
    const std::uint64_t magnitude = length == 0 ? 0 : bits >> (64 - length);
    // Takes the low 32 bits, so a magnitude longer than 31 bits can also give a negative number.
    const auto i32 = static_cast<std::int32_t>(magnitude);
    fromInt.check(same(Extended(i32), static_cast<long double>(i32)),
                  [&] { return std::to_string(i32); });
    // The magnitude is below 2^63, so its negation, made by unsigned wraparound, fits in int64 as
    // well.
    const auto i64 = static_cast<std::int64_t>(random.coin() ? 0 - magnitude : magnitude);
    fromInt64.check(same(Extended(i64), static_cast<long double>(i64)),
                    [&] { return std::to_string(i64); });
    const auto u32 = static_cast<std::uint32_t>(magnitude);
    fromUint32.check(same(Extended(u32), static_cast<long double>(u32)),
                     [&] { return std::to_string(u32); });
    // Truncation of values that fit.
    Extended x = randomExtended(random);
    // Converting a long double outside the range of int64 is undefined, so infinities, NaNs and
    // magnitudes from 2^62 up are replaced. The substitute is below 2^61 in magnitude and usually
    // has a fraction to cut off.
    if (!isfinite(x) || !(fabs(x) < Extended(std::int64_t{1} << 62))) x = Extended(i64) / 7;
    toInt64.check(x.toInt64() == static_cast<std::int64_t>(toLongDouble(x)),
                  [&] { return hex(x); });
  });
}

// Products of two floats plus a float, the statement the recursion runs most.
float randomOperandFloat(Random& random) {
  switch (random.below(4)) {
    case 0:  // any finite float
      // The mask clears bit 23, the lowest exponent bit, so the exponent field is never 255 and
      // neither infinity nor NaN can appear.
      return std::bit_cast<float>(static_cast<std::uint32_t>(random.next()) & 0xFF7FFFFFu);
    case 1: {  // money amounts, discounts and their like
      const int exponent = random.between(-30, 40);
      // An integer below 2^24 converts to float exactly, and the scaling then puts the magnitude
      // below 2^exponent.
      return std::ldexp(static_cast<float>(random.below(1u << 24)), exponent - 24) *
             (random.coin() ? -1.0f : 1.0f);
    }
    case 2:  // small integers, whose sums land on ties
      // Gives -8192 to 8191.
      return static_cast<float>(static_cast<int>(random.below(1u << 14)) - (1 << 13));
    default: {  // near the ends of the float range
      const int exponent = random.coin() ? random.between(-150, -100) : random.between(100, 128);
      // Setting bit 23 puts the magnitude between 2^(exponent - 1) and 2^exponent, so an exponent
      // of 128 still gives a finite float, while -150 falls beneath the smallest subnormal,
      // 2^-149.
      return std::ldexp(static_cast<float>(random.below(1u << 24) | (1u << 23)), exponent - 24) *
             (random.coin() ? -1.0f : 1.0f);
    }
  }
}

TEST_F(ExtendedX87Test, FusedProductSum) {
  Differences random3("random product sums", 3L * kRandomOperations / kShare);
  Differences ties("product sums at and next to ties", kRandomOperations / kShare);
  Differences sums("sums", 3L * kRandomOperations / kShare);
  inParallel(0x5EED0006, 3 * kRandomOperations, [&](Random& random, int) {
    const float a = randomOperandFloat(random);
    const float b = randomOperandFloat(random);
    const float c = randomOperandFloat(random);
    const float soft = productSumToFloat(a, b, c);
    // The product of two 24-bit significands has at most 48 bits and is exact in long double. The
    // sum is then rounded to 64 bits and the cast rounds again to float. productSumToFloat has to
    // match both roundings; a fused operation that rounds once to float would differ at some ties.
    const float hard = static_cast<float>(static_cast<long double>(a) * b + c);
    random3.check(same(soft, hard), [&] {
      return hex(a) + " * " + hex(b) + " + " + hex(c) + ": " + hex(soft) + " instead of " +
             hex(hard);
    });
    const float sum = sumToFloat(a, c);
    const float hardSum = static_cast<float>(static_cast<long double>(a) + c);
    sums.check(same(sum, hardSum), [&] {
      return hex(a) + " + " + hex(c) + ": " + hex(sum) + " instead of " + hex(hardSum);
    });
  });
  // An odd product of 25 bits is halfway between two floats; a small c then
  // moves the sum by a few 64-bit units, or less than one, around that tie.
  inParallel(0x5EED0007, kRandomOperations, [&](Random& random, int) {
    const int scale = random.between(-140, 100);
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    do {
      // Bits 12 and 0 are forced on, so x and y are odd and lie between 4097 and 8191. Their
      // product is odd and at least 4097 * 4097 = 16785409, just above 2^24, so it cannot be a
      // float; that one lies halfway between 16785408 and 16785410.
      x = static_cast<std::uint32_t>(random.below(1u << 13)) | 1u << 12 | 1u;
      y = static_cast<std::uint32_t>(random.below(1u << 13)) | 1u << 12 | 1u;
    } while (std::uint64_t{x} * y < (1u << 24));
    const float a = std::ldexp(static_cast<float>(x), scale / 2) * (random.coin() ? -1.0f : 1.0f);
    // Gives b the rest of the scale, so the two exponents add up to it even when it is odd: -3
    // splits into -1 and -2.
    const float b = std::ldexp(static_cast<float>(y), scale - scale / 2);
    // The product has at most 26 significant bits, so it is exact in double and ilogb finds its
    // true leading bit.
    const int productExponent = std::ilogb(static_cast<double>(a) * b);
    // The last bit of a 64-bit sum is worth 2^(productExponent - 63), so c runs from 14 such units
    // (7 * 2^-62) down to 1/32 of one (2^-68). A c below half a unit can vanish in the first
    // rounding and leave the exact tie for the store to float to settle.
    const float c = std::ldexp(static_cast<float>(random.between(1, 7)),
                               productExponent - random.between(62, 68)) *
                    (random.coin() ? -1.0f : 1.0f);
    const float soft = productSumToFloat(a, b, c);
    const float hard = static_cast<float>(static_cast<long double>(a) * b + c);
    ties.check(same(soft, hard), [&] {
      return hex(a) + " * " + hex(b) + " + " + hex(c) + ": " + hex(soft) + " instead of " +
             hex(hard);
    });
  });
}

#endif  // LDBL_MANT_DIG == 64

}  // namespace
}  // namespace voran::testing
