// The extended type against the x87 unit: the recursion's hot statement
// float(profit * discount + next), and the general addition and
// multiplication.
//   scripts/build release && build/voran_bench --benchmark_filter=Extended
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdint>
#include <vector>

#include "runtime/arithmetic_mode.h"
#include "runtime/extended.h"
#include "runtime/extended_math.h"

namespace {

// Operands per pass; the three float arrays of this length together take 48 KiB.
constexpr int kValues = 4096;

// Values of the recursion's magnitudes: profits and values in the thousands
// to millions, discounts below 1.
struct Operands {
  std::vector<float> a, b, c;
  Operands() : a(kValues), b(kValues), c(kValues) {
    // The fixed seed gives every run the same operands, so timings compare like with like.
    std::uint64_t state = 0x5EED;
    const auto next = [&state] {
      // A linear congruential step; unsigned overflow wraps modulo 2^64, which the generator
      // relies on.
      state = state * 6364136223846793005u + 1442695040888963407u;
      // The top 24 bits fit a float's significand exactly, so the quotient is an exact multiple of
      // 2^-24, at least 0 and below 1.
      return static_cast<float>(state >> 40) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < kValues; ++i) {
      // About three in ten are negative: a draw of 0 gives -6000, a draw of 0.5 gives 4000. The
      // draws go to a, b and c in turn, so reordering these lines changes the data.
      a[i] = (next() - 0.3f) * 20000.0f;
      b[i] = next();
      c[i] = next() * 1.0e6f;
    }
  }
};

// Built on the first call and shared afterwards. The benchmarks call it ahead of their timed loop,
// so generation is not measured.
const Operands& operands() {
  static const Operands instance;
  return instance;
}

void BM_ExtendedProductSumFused(benchmark::State& state) {
  const Operands& o = operands();
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i)
      benchmark::DoNotOptimize(voran::productSumToFloat(o.a[i], o.b[i], o.c[i]));
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_ExtendedProductSumFused);

// The same expression through the separate operators. Widening the three floats and narrowing the
// result happen inside the timed loop, so they count towards the cost.
void BM_ExtendedProductSumGeneral(benchmark::State& state) {
  const Operands& o = operands();
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) {
      benchmark::DoNotOptimize(
          (voran::Extended(o.a[i]) * voran::Extended(o.b[i]) + voran::Extended(o.c[i])).toFloat());
    }
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_ExtendedProductSumGeneral);

void BM_ExtendedAdd(benchmark::State& state) {
  const Operands& o = operands();
  // Widened before the loop, so that the additions are timed without the conversions.
  std::vector<voran::Extended> x(o.a.begin(), o.a.end());
  std::vector<voran::Extended> y(o.c.begin(), o.c.end());
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) benchmark::DoNotOptimize(x[i] + y[i]);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_ExtendedAdd);

void BM_ExtendedMultiply(benchmark::State& state) {
  const Operands& o = operands();
  std::vector<voran::Extended> x(o.a.begin(), o.a.end());
  std::vector<voran::Extended> y(o.b.begin(), o.b.end());
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) benchmark::DoNotOptimize(x[i] * y[i]);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_ExtendedMultiply);

void BM_ExtendedExp(benchmark::State& state) {
  std::vector<voran::Extended> x;
  // The exponents -r * t at a rate of 0.05 for t = 1 to 26, from about -0.05 to -1.3.
  for (int t = 1; t <= 26; ++t) x.push_back(-voran::Extended(0.05f) * t);
  for (auto _ : state) {
    for (const voran::Extended v : x) benchmark::DoNotOptimize(voran::expExtended(v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
}
BENCHMARK(BM_ExtendedExp);

void BM_ExtendedLog(benchmark::State& state) {
  std::vector<voran::Extended> x;
  // Arguments from 2/3 to 29/3, so the logarithm is taken below, at and above 1.
  for (int base = 2; base < 30; ++base) x.push_back(voran::Extended(base) / 3);
  for (auto _ : state) {
    for (const voran::Extended v : x) benchmark::DoNotOptimize(voran::logExtended(v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
}
BENCHMARK(BM_ExtendedLog);

#if LDBL_MANT_DIG == 64

// Widening the first factor makes the whole expression long double. The product of two 24-bit
// significands fits in 64 bits, so only the sum and the final cast can round.
void BM_X87ProductSum(benchmark::State& state) {
  const Operands& o = operands();
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) {
      benchmark::DoNotOptimize(
          static_cast<float>(static_cast<long double>(o.a[i]) * o.b[i] + o.c[i]));
    }
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_X87ProductSum);

void BM_X87Add(benchmark::State& state) {
  const Operands& o = operands();
  std::vector<long double> x(o.a.begin(), o.a.end());
  std::vector<long double> y(o.c.begin(), o.c.end());
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) benchmark::DoNotOptimize(x[i] + y[i]);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_X87Add);

// Counterpart of BM_ExtendedMultiply: same operands, also widened outside the timed loop.
void BM_X87Multiply(benchmark::State& state) {
  const Operands& o = operands();
  std::vector<long double> x(o.a.begin(), o.a.end());
  std::vector<long double> y(o.b.begin(), o.b.end());
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) benchmark::DoNotOptimize(x[i] * y[i]);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_X87Multiply);

#endif  // LDBL_MANT_DIG == 64

}  // namespace
