// The extended type's exponential and logarithm against MPFR: correctly
// rounded to 64 bits over the whole exponent range, and the error bound of
// each width of their evaluation.
#include <gmp.h>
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
#ifdef VORAN_HAVE_MPFR
#include <mpfr.h>
#endif

#include "runtime/arithmetic_mode.h"
#include "runtime/exponential.h"
#include "runtime/extended.h"
#include "runtime/extended_math.h"
#include "support/random_extended.h"

namespace voran::testing {
namespace {

#ifdef VORAN_HAVE_MPFR
// ---------------------------------------------------------------------------
// The exponential and the logarithm against MPFR, rounded to 64 bits to
// nearest in the exponent range of the x87 format, subnormals included.

class Mpfr {
 public:
  // The old limits are read before the body changes them, so that the destructor can put them back
  // for whatever else uses MPFR on this thread.
  Mpfr() : savedMin_(mpfr_get_emin()), savedMax_(mpfr_get_emax()) {
    // Values 0.1xxx * 2^e with e from -16444 (2^-16445, the smallest
    // subnormal) to 16384.
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
    // 64 bits is the width of the x87 significand: the argument is held exactly, and a result in
    // the normal range is rounded just once.
    mpfr_init2(argument_, 64);
    mpfr_init2(result_, 64);
    mpz_init(integer_);
  }
  ~Mpfr() {
    mpz_clear(integer_);
    mpfr_clear(result_);
    mpfr_clear(argument_);
    mpfr_set_emin(savedMin_);
    mpfr_set_emax(savedMax_);
    // The constants MPFR keeps for this thread (ln 2 for its exp and log).
    mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
  }
  // A copy would share the limb memory behind the mpfr_t and mpz_t members, and both destructors
  // would free it.
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;

  Extended exp(Extended x) { return apply(mpfr_exp, x); }
  Extended log(Extended x) { return apply(mpfr_log, x); }

 private:
  Extended apply(int (*function)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), Extended x) {
    set(x);
    // The returned direction says whether result_ lies below, at or above the exact value. It has
    // to reach mpfr_subnormalize, which rounds again to the fewer bits of a subnormal and would
    // otherwise round some results twice in the wrong direction.
    const int direction = function(result_, argument_, MPFR_RNDN);
    // This depends on the emin set in the constructor, from which MPFR works out how many bits a
    // subnormal has left. Results in the normal range pass through unchanged.
    mpfr_subnormalize(result_, direction, MPFR_RNDN);
    return get();
  }

  void set(Extended x) {
    const extended_detail::Unpacked u = extended_detail::unpack(x);
    // The significand counts as an integer with 63 places below its leading bit: 2^63 with
    // exponent 0 becomes 2^63 * 2^-63 = 1.
    mpfr_set_uj_2exp(argument_, u.significand, u.exponent - 63, MPFR_RNDN);
    // The sign is applied last because the integer is unsigned; negating also turns a zero into
    // -0.
    if (u.negative) mpfr_neg(argument_, argument_, MPFR_RNDN);
  }

  Extended get() {
    if (mpfr_nan_p(result_)) return Extended::quietNaN();
    if (mpfr_inf_p(result_)) return Extended::infinity(mpfr_signbit(result_) != 0);
    // Zero has to leave here: countl_zero(0) is 64, and the shift further down would then be as
    // wide as its type, which is undefined.
    if (mpfr_zero_p(result_)) return mpfr_signbit(result_) ? -Extended() : Extended();
    // The integer carries the full 64-bit precision of result_, so a result of 1 comes back as
    // 2^63 with exponent -63, and exponent + 63 is again 0.
    const long exponent = mpfr_get_z_2exp(integer_, result_);  // result = integer * 2^exponent
    const bool negative = mpz_sgn(integer_) < 0;
    mpz_abs(integer_, integer_);
    // mpz_get_ui returns only the lowest unsigned long, so this needs a 64-bit unsigned long. The
    // sign was taken before mpz_abs removed it.
    const std::uint64_t significand = mpz_get_ui(integer_);
    const int shift = std::countl_zero(significand);
    // Exact: the result already has the precision of its place.
    return Extended::round(negative, static_cast<std::int32_t>(exponent + 63 - shift),
                           UInt128{significand << shift} << 64);
  }

  mpfr_exp_t savedMin_;
  mpfr_exp_t savedMax_;
  mpfr_t argument_;
  mpfr_t result_;
  mpz_t integer_;
};

// Uniform in [low, high] with all 64 bits of the significand random.
Extended uniform(Random& random, double low, double high) {
  // The shift leaves 53 random bits, which a double holds exactly, so u runs in steps of 2^-53
  // from 0 to 1 - 2^-53.
  const double u = static_cast<double>(random.next() >> 11) * 0x1p-53;
  const Extended x(low + (high - low) * u);
  // Random low bits under a biased exponent of 0 would turn a zero into a tiny subnormal.
  if (iszero(x) || x.biasedExponent() == 0) return x;
  // A double fills only the upper 53 of the 64 significand bits. The mask 0x7FF covers the other
  // 11, which are drawn separately; otherwise they would be zero in every argument.
  return Extended::fromBits(x.signExponent(),
                            (x.significand() & ~std::uint64_t{0x7FF}) | (random.next() & 0x7FF));
}

// A magnitude with a random exponent in [low, high] and a random significand.
Extended logUniform(Random& random, int low, int high) {
  return withExponent(random.coin(), Extended::kBias + random.between(low, high),
                      randomSignificand(random));
}

// A family of arguments with the generator that draws one of them. The number actually reported is
// count / kShare.
struct ArgumentClass {
  const char* name;
  int count;
  Extended (*make)(Random&);
};

// 16384 ln 2 and its neighbourhood: the largest argument of the first band.
constexpr double kExtendedEdge = 11356.523406294143;

const ArgumentClass kExpArguments[] = {
    {"uniform over the first band", 1'500'000,
     [](Random& r) { return uniform(r, -kExtendedEdge + 0.01, kExtendedEdge - 0.01); }},
    {"every binade from 2^-66 to 2^13", 800'000, [](Random& r) { return logUniform(r, -66, 12); }},
    {"tiny arguments, 1 and its neighbours", 200'000,
     [](Random& r) { return logUniform(r, -200, -60); }},
    {"near the float overflow and underflow", 400'000,
     [](Random& r) {
       // These are the logarithms of the largest float, of its smallest normal value (-126 ln 2 =
       // -87.3365) and of its smallest subnormal (-149 ln 2 = -103.2789).
       static constexpr double kCentres[] = {88.72283905206835, -87.33654475055310,
                                             -103.27892990343185};
       return uniform(r, -0.01, 0.01) + Extended(kCentres[r.below(3)]);
     }},
    {"near the ends of the extended range, subnormal results", 400'000,
     [](Random& r) {
       // -11340 / ln 2 is about -16360 and the edge is at -16384, so the lower interval crosses
       // the smallest normal exponent, -16382. The upper one stops 1e-9 short of the edge, which
       // keeps the result finite.
       return r.coin() ? uniform(r, -kExtendedEdge, -11340)
                       : uniform(r, 11340, kExtendedEdge - 1e-9);
     }},
    {"discounts -r t", 300'000,
     [](Random& r) {
       static constexpr float kRates[] = {0.01f,  0.02f, 0.025f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f,
                                          0.075f, 0.08f, 0.1f,   0.12f, 0.15f, 0.2f,  0.25f, 0.3f};
       const float rate =
           r.coin() ? kRates[r.below(std::size(kRates))] : uniform(r, 0, 1).toFloat();
       // The product is exact: a 24-bit rate times a number of at most 5 bits needs 29 of the 64
       // bits.
       return -Extended(rate) * Extended(r.between(1, 26));
     }},
    {"exponents times the logarithms of the bases of powers", 200'000,
     [](Random& r) {
       const Extended lnBase = logExtended(Extended(r.coin() ? 2 : r.between(3, 1000)));
       // Keeps the exponent times ln(base) inside the first band. For base 2 the limit is 11356 /
       // 0.693147, about 16383.2, and rounding the exponent to float moves the product by less
       // than a thousandth, still below the edge at 11356.52.
       const double limit = 11356 / lnBase.toDouble();
       return Extended(uniform(r, -limit, limit).toFloat()) * lnBase;
     }},
    {"near k ln 2, results near powers of two", 200'000,
     [](Random& r) {
       const Extended x = Extended(r.between(-16383, 16383)) * logExtended(Extended(2));
       // Moves the significand by -32 to 32 units in its last place, so that the results fall on
       // both sides of 2^k, where the spacing of representable values changes.
       return withExponent(signbit(x), x.biasedExponent(), x.significand() + r.below(65) - 32);
     }},
};

const ArgumentClass kLogArguments[] = {
    {"every positive value, subnormals included", 400'000,
     [](Random& r) {
       // The range stops at 0x7FFE because 0x7FFF marks infinities and NaNs; the sign bit stays
       // clear. With a biased exponent of 0 the significand is shifted down by at least one place,
       // which clears the integer bit as a subnormal requires.
       const int biased = r.between(0, 0x7FFE);
       const std::uint64_t significand = randomSignificand(r);
       return Extended::fromBits(static_cast<std::uint16_t>(biased),
                                 biased == 0 ? significand >> r.between(1, 63) : significand);
     }},
    {"positive floats", 300'000,
     [](Random& r) {
       // Bit patterns 1 to 0x7F7FFFFF are exactly the positive finite floats, from the smallest
       // subnormal to the largest value.
       return Extended(std::bit_cast<float>(static_cast<std::uint32_t>(r.below(0x7F7FFFFF)) + 1));
     }},
    {"bases of powers", 100'000, [](Random& r) { return uniform(r, 0, 1000) + Extended(1e-9); }},
    {"next to 1", 100'000,
     [](Random& r) {
       // The offset is below 1 in magnitude, so the sum stays positive even when the coin makes it
       // negative.
       const Extended offset =
           withExponent(r.coin(), Extended::kBias + r.between(-64, -1), randomSignificand(r));
       return Extended(1) + offset;
     }},
    {"next to powers of two", 50'000,
     [](Random& r) {
       // Starting at 2 keeps biased - 1 a normal exponent. One branch gives the power of two and
       // up to 63 units above it, the other the largest significands of the binade beneath.
       const int biased = r.between(2, 0x7FFE);
       return r.coin() ? withExponent(false, biased, Extended::kIntegerBit + r.below(64))
                       : withExponent(false, biased - 1, ~std::uint64_t{0} - r.below(64));
     }},
};

std::string describe(Extended x, Extended ours, Extended reference) {
  return hex(x) + " (" + hex(x.toDouble()) + "): " + hex(ours) + " instead of " + hex(reference);
}

// Ties a function under test to its MPFR counterpart and to the variant that evaluates with a
// fixed number of words and answers NaN when that width cannot settle the rounding.
struct MathFunction {
  const char* name;
  Extended (*ours)(Extended);
  Extended (Mpfr::*reference)(Extended);
  Extended (*oneWidth)(int, Extended);
};

// Every argument through the function, and a part of them through each
// width of its evaluation on its own, which must be right where it decides.
template <std::size_t kClasses>
void compareWithMpfr(const MathFunction& function, const ArgumentClass (&classes)[kClasses]) {
  long total = 0;
  std::uint64_t seed = 0x5EED0100;
  for (const ArgumentClass& argumentClass : classes) {
    Differences differences(argumentClass.name, argumentClass.count / kShare);
    Differences widths("single widths", 0);
    // Atomic because the lambda below runs on several threads at once.
    std::atomic<long> undecided[3] = {};
    inParallel(seed += 100, argumentClass.count, [&](Random& random, int i) {
      // MPFR's exponent range is per thread.
      thread_local Mpfr mpfr;
      const Extended x = argumentClass.make(random);
      const Extended reference = (mpfr.*function.reference)(x);
      const Extended ours = function.ours(x);
      differences.check(ours.sameBits(reference), [&] { return describe(x, ours, reference); });
      // The wider evaluations are slower and rarely needed: a sample.
      static constexpr int kWords[] = {2, 4, 8};
      static constexpr int kEvery[] = {1, 10, 100};
      for (int w = 0; w < 3; ++w) {
        if (i % kEvery[w] != 0) continue;
        const Extended alone = function.oneWidth(kWords[w], x);
        // NaN here means undecided, which is allowed and merely counted; only a decided result
        // with the wrong bits is a difference.
        if (isnan(alone)) {
          ++undecided[w];
        } else {
          widths.check(alone.sameBits(reference), [&] {
            return std::to_string(kWords[w]) + " words: " + describe(x, alone, reference);
          });
        }
      }
    });
    total += argumentClass.count / kShare;
    std::printf(
        "  %s %s: %d arguments; undecided in 2 words %ld, 4 words %ld (of %d), 8 words %ld (of "
        "%d)\n",
        function.name, argumentClass.name, argumentClass.count / kShare, undecided[0].load(),
        undecided[1].load(), argumentClass.count / kShare / 10, undecided[2].load(),
        argumentClass.count / kShare / 100);
  }
  std::printf("  %s: %ld arguments\n", function.name, total);
}

TEST(ExtendedMathTest, ExponentialIsCorrectlyRounded) {
  compareWithMpfr({"exp", expExtended, &Mpfr::exp, extended_math_detail::expWithWords},
                  kExpArguments);
}

TEST(ExtendedMathTest, LogarithmIsCorrectlyRounded) {
  compareWithMpfr({"log", logExtended, &Mpfr::log, extended_math_detail::logWithWords},
                  kLogArguments);
}

// The unrounded approximation of each width against the value to 1200 bits:
// its error must stay within the bound its rounding relies on. This checks
// the bound itself, which the comparisons of rounded results can only show
// where a result lies near a rounding boundary.
template <std::size_t kClasses>
void measureErrors(const char* name,
                   extended_math_detail::Approximation (*approximate)(int, Extended),
                   int (*exact)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t),
                   const ArgumentClass (&classes)[kClasses]) {
  constexpr int kSamples = 4000;
  const double bound = extended_math_detail::errorBoundUnits();
  for (const int words : {2, 4, 8}) {
    // Shared by the worker threads, which raise it with the exchange loop below.
    std::atomic<double> largest = 0;
    Differences beyond(name, static_cast<long>(kClasses) * kSamples / kShare);
    // The seed starts over for each width, so 2, 4 and 8 words are measured from the same seeds.
    std::uint64_t seed = 0x5EED0200;
    for (const ArgumentClass& argumentClass : classes) {
      inParallel(seed += 100, kSamples, [&](Random& random, int) {
        // Each thread sets up its variables once and reuses them for all its samples. The exponent
        // range is opened fully, so neither the value nor the far smaller error is cut off at the
        // limits of the x87 format.
        thread_local struct Wide {
          Wide() {
            mpfr_set_emin(mpfr_get_emin_min());
            mpfr_set_emax(mpfr_get_emax_max());
            // The variadic list ends at a null pointer, which must have the type mpfr_ptr to be
            // read back correctly.
            mpfr_inits2(1200, argument, value, approximation, error,
                        static_cast<mpfr_ptr>(nullptr));
            mpz_init(integer);
          }
          ~Wide() {
            mpfr_clears(argument, value, approximation, error, static_cast<mpfr_ptr>(nullptr));
            mpz_clear(integer);
            mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
          }
          mpfr_t argument, value, approximation, error;
          mpz_t integer;
        } wide;
        const Extended x = argumentClass.make(random);
        const extended_math_detail::Approximation y = approximate(words, x);
        const extended_detail::Unpacked u = extended_detail::unpack(x);
        mpfr_set_uj_2exp(wide.argument, u.significand, u.exponent - 63, MPFR_RNDN);
        if (u.negative) mpfr_neg(wide.argument, wide.argument, MPFR_RNDN);
        exact(wide.value, wide.argument, MPFR_RNDN);
        // The -1 says that the least significant word comes first, so words[0] holds the lowest 64
        // bits.
        mpz_import(wide.integer, y.words.size(), -1, sizeof(std::uint64_t), 0, 0, y.words.data());
        mpfr_set_z_2exp(wide.approximation, wide.integer, y.exponent, MPFR_RNDN);
        if (y.negative) mpfr_neg(wide.approximation, wide.approximation, MPFR_RNDN);
        mpfr_sub(wide.error, wide.approximation, wide.value, MPFR_RNDN);
        mpfr_abs(wide.error, wide.error, MPFR_RNDN);
        // Dividing by 2^exponent makes the last bit of the word integer count as 1: an error of 3
        // * 2^exponent becomes 3, directly comparable with the bound.
        mpfr_mul_2si(wide.error, wide.error, -y.exponent, MPFR_RNDN);  // in units of the last bit
        const double units = mpfr_get_d(wide.error, MPFR_RNDN);
        double seen = largest.load();
        // A failed exchange reloads seen with the current maximum, so the loop ends as soon as
        // this thread has stored its value or another has stored one at least as large.
        while (units > seen && !largest.compare_exchange_weak(seen, units)) {
        }
        beyond.check(units <= bound, [&] {
          return std::to_string(words) + " words, " + argumentClass.name + ": " + hex(x) +
                 " off by " + std::to_string(units) + " units";
        });
      });
    }
    std::printf("  %s in %d words: %zu x %d arguments, largest error %.2f units (bound %.0f)\n",
                name, words, kClasses, kSamples / kShare, largest.load(), bound);
  }
}

TEST(ExtendedMathTest, ApproximationsStayWithinTheirErrorBound) {
  measureErrors("exp", extended_math_detail::expApproximation, mpfr_exp, kExpArguments);
  measureErrors("log", extended_math_detail::logApproximation, mpfr_log, kLogArguments);
}

#else  // VORAN_HAVE_MPFR

// Shows up as skipped in the results, so a build without MPFR is not mistaken for one that made
// the comparison.
TEST(ExtendedMathTest, CheckedAgainstMpfr) {
  GTEST_SKIP() << "built without MPFR for this target: the exponential and the logarithm are "
                  "checked against it on the build machine";
}

#endif  // VORAN_HAVE_MPFR

}  // namespace
}  // namespace voran::testing
