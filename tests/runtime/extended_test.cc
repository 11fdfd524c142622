// The extended type against the x87 unit it reproduces (on hosts that have
// one) and its exponential and logarithm against MPFR.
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
#include <gmp.h>
#include <mpfr.h>
#endif

#include "runtime/arithmetic_mode.h"
#include "runtime/exponential.h"
#include "runtime/extended.h"
#include "runtime/extended_math.h"

namespace voran {
namespace {

// xoshiro256**: fast, and with a fixed seed every run checks the same operands.
class Random {
 public:
  explicit Random(std::uint64_t seed) {
    for (std::uint64_t& word : state_) {
      seed += 0x9E3779B97F4A7C15u;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
      word = z ^ (z >> 31);
    }
  }
  std::uint64_t next() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
  }
  // In [0, n).
  std::uint64_t below(std::uint64_t n) {
    return static_cast<std::uint64_t>((UInt128{next()} * n) >> 64);
  }
  int between(int low, int high) {
    return low + static_cast<int>(below(static_cast<std::uint64_t>(high - low + 1)));
  }
  bool coin() { return (next() >> 63) != 0; }

 private:
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t state_[4];
};

[[maybe_unused]] std::string hex(Extended x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04X:%016" PRIX64, x.signExponent(), x.significand());
  return buffer;
}

[[maybe_unused]] std::string hex(float x) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%08" PRIX32 " (%a)", std::bit_cast<std::uint32_t>(x),
                static_cast<double>(x));
  return buffer;
}

[[maybe_unused]] std::string hex(double x) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%016" PRIX64 " (%a)", std::bit_cast<std::uint64_t>(x), x);
  return buffer;
}

// A significand with its integer bit and random bits below; often only its
// first few bits, so that sums, quotients and stores land on exact ties.
std::uint64_t randomSignificand(Random& random) {
  std::uint64_t significand = random.next() | Extended::kIntegerBit;
  switch (random.below(8)) {
    case 0: {  // k bits, then a one, then zeros: a tie when rounded to k bits
      static constexpr int kPrecisions[] = {24, 53, 63, 62, 25, 23};
      const int kept = random.coin() ? kPrecisions[random.below(6)] : random.between(1, 63);
      significand =
          (significand & ~(~std::uint64_t{0} >> kept)) | (std::uint64_t{1} << (63 - kept));
      break;
    }
    case 1:  // few significant bits
      significand &= ~(~std::uint64_t{0} >> random.between(1, 40));
      break;
    case 2:  // all ones in the low part: carries
      significand |= ~std::uint64_t{0} >> random.between(1, 63);
      break;
    default:
      break;
  }
  return significand;
}

Extended withExponent(bool negative, int biased, std::uint64_t significand) {
  return Extended::fromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased),
                            significand);
}

// Operands over the whole range, concentrated near the float range the
// system's values live in, with every class of edge mixed in.
Extended randomExtended(Random& random) {
  const bool negative = random.coin();
  switch (random.below(16)) {
    case 0:
    case 1:
    case 2:
    case 3:
      return withExponent(negative, random.between(1, 0x7FFE), randomSignificand(random));
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:  // float range and just beyond
      return withExponent(negative, Extended::kBias + random.between(-160, 160),
                          randomSignificand(random));
    case 9: {  // extended subnormals
      const std::uint64_t significand = randomSignificand(random) >> random.between(1, 63);
      return withExponent(negative, 0, significand);
    }
    case 10:  // next to the ends of the range
      return withExponent(
          negative, random.coin() ? random.between(1, 70) : random.between(0x7FFE - 70, 0x7FFE),
          randomSignificand(random));
    case 11:  // float values, subnormals included
      return Extended(
                 std::bit_cast<float>(static_cast<std::uint32_t>(random.next()) & 0x7F7FFFFFu)) *
             (negative ? -1 : 1);
    case 12:
      return Extended(static_cast<std::int64_t>(random.between(-100000, 100000)));
    case 13: {
      const Extended specials[] = {
          Extended(),
          -Extended(),
          Extended::infinity(),
          Extended::infinity(true),
          Extended::quietNaN(),
          withExponent(negative, 0x7FFE, ~std::uint64_t{0}),
          withExponent(negative, 1, Extended::kIntegerBit),
          withExponent(negative, 0, 1),
          withExponent(negative, 0, ~std::uint64_t{0} >> 1),
          Extended(1),
      };
      return specials[random.below(std::size(specials))];
    }
    default:  // near 1 and the integers
      return withExponent(negative, Extended::kBias + random.between(-3, 66),
                          randomSignificand(random));
  }
}

// A second operand next to the first: cancellation, a sum that is a tie, a
// comparison of neighbours.
[[maybe_unused]] Extended relatedExtended(Random& random, Extended a) {
  if (!isfinite(a) || iszero(a) || a.biasedExponent() == 0) return randomExtended(random);
  const bool negative = random.coin();
  const int biased = a.biasedExponent();
  switch (random.below(4)) {
    case 0:  // the same magnitude, a few units apart
      return withExponent(negative, biased,
                          (a.significand() + random.below(5) - 2) | Extended::kIntegerBit);
    case 1: {  // 60 to 70 binades below: the sum rounds near a tie
      const int lower = biased - random.between(60, 70);
      return lower >= 1 ? withExponent(negative, lower, randomSignificand(random)) : a;
    }
    case 2:
      return negative ? -a : a;
    default: {
      const int nearby = biased + random.between(-2, 2);
      return nearby >= 1 && nearby <= 0x7FFE ? withExponent(negative, nearby, a.significand()) : a;
    }
  }
}

// Counts the differences of one kind of operation, from any thread, and
// shows the first few.
class Differences {
 public:
  // `checks` is how many comparisons the caller makes, for the record.
  Differences(const char* kind, long checks) : kind_(kind), checks_(checks) {}
  ~Differences() {
    EXPECT_EQ(count_, 0) << count_ << " differences in " << kind_ << " out of " << checks_;
    if (checks_ > 0) std::printf("  %s: %ld checked\n", kind_, checks_);
  }
  template <typename Show>
  void check(bool agree, Show show) {
    if (agree) [[likely]]
      return;
    if (++count_ <= 8) ADD_FAILURE() << kind_ << ": " << show();
  }

 private:
  const char* kind_;
  long checks_;
  std::atomic<long> count_ = 0;
};

// The instrumented builds check memory and undefined behaviour, not the
// numbers: a tenth of the operands is plenty there, and keeps them from
// starving the timed tests that run beside them.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kShare = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kShare = 10;
#else
constexpr int kShare = 1;
#endif
#else
constexpr int kShare = 1;
#endif

// Runs body(random, i) for i in [0, count / kShare) in 16 parts, each with a
// generator of its own fixed seed: the same operands on every run and every
// machine. The parts share half the processors (at most 8), so that other
// tests running at the same time keep theirs.
template <typename Body>
void inParallel(std::uint64_t seed, int count, Body body) {
  constexpr int kParts = 16;
  const long share = count / kShare;
  std::atomic<int> nextPart = 0;
  const unsigned processors = std::thread::hardware_concurrency();
  const unsigned workers = processors < 4 ? 1 : processors / 2 < 8 ? processors / 2 : 8;
  std::vector<std::thread> threads;
  for (unsigned worker = 0; worker < workers; ++worker) {
    threads.emplace_back([&] {
      const ArithmeticScope arithmetic;
      for (int part = nextPart++; part < kParts; part = nextPart++) {
        Random random(seed + static_cast<std::uint64_t>(part));
        const int end = static_cast<int>(share * (part + 1) / kParts);
        for (int i = static_cast<int>(share * part / kParts); i < end; ++i) body(random, i);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

#ifdef VORAN_HAVE_MPFR
// ---------------------------------------------------------------------------
// The exponential and the logarithm against MPFR, rounded to 64 bits to
// nearest in the exponent range of the x87 format, subnormals included.

class Mpfr {
 public:
  Mpfr() : savedMin_(mpfr_get_emin()), savedMax_(mpfr_get_emax()) {
    // Values 0.1xxx * 2^e with e from -16444 (2^-16445, the smallest
    // subnormal) to 16384.
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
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
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;

  Extended exp(Extended x) { return apply(mpfr_exp, x); }
  Extended log(Extended x) { return apply(mpfr_log, x); }

 private:
  Extended apply(int (*function)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), Extended x) {
    set(x);
    const int direction = function(result_, argument_, MPFR_RNDN);
    mpfr_subnormalize(result_, direction, MPFR_RNDN);
    return get();
  }

  void set(Extended x) {
    const extended_detail::Unpacked u = extended_detail::unpack(x);
    mpfr_set_uj_2exp(argument_, u.significand, u.exponent - 63, MPFR_RNDN);
    if (u.negative) mpfr_neg(argument_, argument_, MPFR_RNDN);
  }

  Extended get() {
    if (mpfr_nan_p(result_)) return Extended::quietNaN();
    if (mpfr_inf_p(result_)) return Extended::infinity(mpfr_signbit(result_) != 0);
    if (mpfr_zero_p(result_)) return mpfr_signbit(result_) ? -Extended() : Extended();
    const long exponent = mpfr_get_z_2exp(integer_, result_);  // result = integer * 2^exponent
    const bool negative = mpz_sgn(integer_) < 0;
    mpz_abs(integer_, integer_);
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
  const double u = static_cast<double>(random.next() >> 11) * 0x1p-53;
  const Extended x(low + (high - low) * u);
  if (iszero(x) || x.biasedExponent() == 0) return x;
  return Extended::fromBits(x.signExponent(),
                            (x.significand() & ~std::uint64_t{0x7FF}) | (random.next() & 0x7FF));
}

// A magnitude with a random exponent in [low, high] and a random significand.
Extended logUniform(Random& random, int low, int high) {
  return withExponent(random.coin(), Extended::kBias + random.between(low, high),
                      randomSignificand(random));
}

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
       static constexpr double kCentres[] = {88.72283905206835, -87.33654475055310,
                                             -103.27892990343185};
       return uniform(r, -0.01, 0.01) + Extended(kCentres[r.below(3)]);
     }},
    {"near the ends of the extended range, subnormal results", 400'000,
     [](Random& r) {
       return r.coin() ? uniform(r, -kExtendedEdge, -11340)
                       : uniform(r, 11340, kExtendedEdge - 1e-9);
     }},
    {"discounts -r t", 300'000,
     [](Random& r) {
       static constexpr float kRates[] = {0.01f,  0.02f, 0.025f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f,
                                          0.075f, 0.08f, 0.1f,   0.12f, 0.15f, 0.2f,  0.25f, 0.3f};
       const float rate =
           r.coin() ? kRates[r.below(std::size(kRates))] : uniform(r, 0, 1).toFloat();
       return -Extended(rate) * Extended(r.between(1, 26));
     }},
    {"exponents times the logarithms of the bases of powers", 200'000,
     [](Random& r) {
       const Extended lnBase = logExtended(Extended(r.coin() ? 2 : r.between(3, 1000)));
       const double limit = 11356 / lnBase.toDouble();
       return Extended(uniform(r, -limit, limit).toFloat()) * lnBase;
     }},
    {"near k ln 2, results near powers of two", 200'000,
     [](Random& r) {
       const Extended x = Extended(r.between(-16383, 16383)) * logExtended(Extended(2));
       return withExponent(signbit(x), x.biasedExponent(), x.significand() + r.below(65) - 32);
     }},
};

const ArgumentClass kLogArguments[] = {
    {"every positive value, subnormals included", 400'000,
     [](Random& r) {
       const int biased = r.between(0, 0x7FFE);
       const std::uint64_t significand = randomSignificand(r);
       return Extended::fromBits(static_cast<std::uint16_t>(biased),
                                 biased == 0 ? significand >> r.between(1, 63) : significand);
     }},
    {"positive floats", 300'000,
     [](Random& r) {
       return Extended(std::bit_cast<float>(static_cast<std::uint32_t>(r.below(0x7F7FFFFF)) + 1));
     }},
    {"bases of powers", 100'000, [](Random& r) { return uniform(r, 0, 1000) + Extended(1e-9); }},
    {"next to 1", 100'000,
     [](Random& r) {
       const Extended offset =
           withExponent(r.coin(), Extended::kBias + r.between(-64, -1), randomSignificand(r));
       return Extended(1) + offset;
     }},
    {"next to powers of two", 50'000,
     [](Random& r) {
       const int biased = r.between(2, 0x7FFE);
       return r.coin() ? withExponent(false, biased, Extended::kIntegerBit + r.below(64))
                       : withExponent(false, biased - 1, ~std::uint64_t{0} - r.below(64));
     }},
};

std::string describe(Extended x, Extended ours, Extended reference) {
  return hex(x) + " (" + hex(x.toDouble()) + "): " + hex(ours) + " instead of " + hex(reference);
}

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
    std::atomic<double> largest = 0;
    Differences beyond(name, static_cast<long>(kClasses) * kSamples / kShare);
    std::uint64_t seed = 0x5EED0200;
    for (const ArgumentClass& argumentClass : classes) {
      inParallel(seed += 100, kSamples, [&](Random& random, int) {
        thread_local struct Wide {
          Wide() {
            mpfr_set_emin(mpfr_get_emin_min());
            mpfr_set_emax(mpfr_get_emax_max());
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
        mpz_import(wide.integer, y.words.size(), -1, sizeof(std::uint64_t), 0, 0, y.words.data());
        mpfr_set_z_2exp(wide.approximation, wide.integer, y.exponent, MPFR_RNDN);
        if (y.negative) mpfr_neg(wide.approximation, wide.approximation, MPFR_RNDN);
        mpfr_sub(wide.error, wide.approximation, wide.value, MPFR_RNDN);
        mpfr_abs(wide.error, wide.error, MPFR_RNDN);
        mpfr_mul_2si(wide.error, wide.error, -y.exponent, MPFR_RNDN);  // in units of the last bit
        const double units = mpfr_get_d(wide.error, MPFR_RNDN);
        double seen = largest.load();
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

TEST(ExtendedMathTest, CheckedAgainstMpfr) {
  GTEST_SKIP() << "built without MPFR for this target: the exponential and the logarithm are "
                  "checked against it on the build machine";
}

#endif  // VORAN_HAVE_MPFR

#if LDBL_MANT_DIG == 64

long double toLongDouble(Extended x) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t significand = x.significand();
  const std::uint16_t signExponent = x.signExponent();
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &signExponent, 2);
  long double result;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

Extended fromLongDouble(long double x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof bytes);
  std::uint64_t significand;
  std::uint16_t signExponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&signExponent, bytes + 8, 2);
  return Extended::fromBits(signExponent, significand);
}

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
  const ArithmeticScope arithmetic_;
};

struct BinaryKind {
  const char* name;
  Extended (*soft)(Extended, Extended);
  long double (*hard)(long double, long double);
};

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

const UnaryKind kUnaryKinds[] = {
    {"rint", [](Extended x) { return rint(x); }, [](long double x) { return std::rint(x); }},
    {"trunc", [](Extended x) { return trunc(x); }, [](long double x) { return std::trunc(x); }},
    {"floor", [](Extended x) { return floor(x); }, [](long double x) { return std::floor(x); }},
    {"-x", [](Extended x) { return -x; }, [](long double x) { return -x; }},
    {"fabs", [](Extended x) { return fabs(x); }, [](long double x) { return std::fabs(x); }},
};

// Values at every edge of the two formats and of the float and double stores.
std::vector<Extended> edgeValues() {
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
    inParallel(0x5EED0001, kRandomOperations, [&](Random& random, int) {
      const Extended a = randomExtended(random);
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
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    fromFloat.check(same(Extended(f), static_cast<long double>(f)), [&] { return hex(f); });
    const double d = std::bit_cast<double>(bits);
    fromDouble.check(same(Extended(d), static_cast<long double>(d)), [&] { return hex(d); });
    // Integers of every length.
    const int length = random.between(0, 63);
    const std::uint64_t magnitude = length == 0 ? 0 : bits >> (64 - length);
    const auto i32 = static_cast<std::int32_t>(magnitude);
    fromInt.check(same(Extended(i32), static_cast<long double>(i32)),
                  [&] { return std::to_string(i32); });
    const auto i64 = static_cast<std::int64_t>(random.coin() ? 0 - magnitude : magnitude);
    fromInt64.check(same(Extended(i64), static_cast<long double>(i64)),
                    [&] { return std::to_string(i64); });
    const auto u32 = static_cast<std::uint32_t>(magnitude);
    fromUint32.check(same(Extended(u32), static_cast<long double>(u32)),
                     [&] { return std::to_string(u32); });
    // Truncation of values that fit.
    Extended x = randomExtended(random);
    if (!isfinite(x) || !(fabs(x) < Extended(std::int64_t{1} << 62))) x = Extended(i64) / 7;
    toInt64.check(x.toInt64() == static_cast<std::int64_t>(toLongDouble(x)),
                  [&] { return hex(x); });
  });
}

// Products of two floats plus a float, the statement the recursion runs most.
float randomOperandFloat(Random& random) {
  switch (random.below(4)) {
    case 0:  // any finite float
      return std::bit_cast<float>(static_cast<std::uint32_t>(random.next()) & 0xFF7FFFFFu);
    case 1: {  // money amounts, discounts and their like
      const int exponent = random.between(-30, 40);
      return std::ldexp(static_cast<float>(random.below(1u << 24)), exponent - 24) *
             (random.coin() ? -1.0f : 1.0f);
    }
    case 2:  // small integers, whose sums land on ties
      return static_cast<float>(static_cast<int>(random.below(1u << 14)) - (1 << 13));
    default: {  // near the ends of the float range
      const int exponent = random.coin() ? random.between(-150, -100) : random.between(100, 128);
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
      x = static_cast<std::uint32_t>(random.below(1u << 13)) | 1u << 12 | 1u;
      y = static_cast<std::uint32_t>(random.below(1u << 13)) | 1u << 12 | 1u;
    } while (std::uint64_t{x} * y < (1u << 24));
    const float a = std::ldexp(static_cast<float>(x), scale / 2) * (random.coin() ? -1.0f : 1.0f);
    const float b = std::ldexp(static_cast<float>(y), scale - scale / 2);
    const int productExponent = std::ilogb(static_cast<double>(a) * b);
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
}  // namespace voran
