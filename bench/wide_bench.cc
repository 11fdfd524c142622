// The wide recursion's cost per move at N = 8, 12, 16 and 20: the time of a
// whole solve divided by the moves it values, 2^N x (1 + N / 2) per period.
// The horizons make every solve about the same number of moves. The model is
// the test tree's generated one (tests/support/model_fixture.cc), whose every
// value is an ordinary float, so no move takes the exact path.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "driver/wide_run.h"
#include "engine/wide_recursion.h"
#include "runtime/arithmetic_mode.h"
#include "support/model_fixture.h"

namespace {

void BM_WideRecursion(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int t = static_cast<int>(state.range(1));
  voran::WideRun run = voran::runWideModelBytes(voran::testing::generatedModel(n, 1, 1));
  run.model->parameters.horizon = static_cast<float>(t);
  const voran::ArithmeticScope arithmetic;
  voran::WideSolution solution;
  for (auto _ : state) {
    voran::solveWide(*run.model, voran::WideOptions{}, solution);
    benchmark::DoNotOptimize(solution.firstRow[0]);
  }
  const double moves = static_cast<double>(1 << n) * (1 + n / 2.0) * t;
  state.counters["moves"] = moves;
  // items_per_second: moves valued per second; 1e9 / it is the cost per move
  // in nanoseconds.
  state.SetItemsProcessed(static_cast<std::int64_t>(moves) * state.iterations());
}
BENCHMARK(BM_WideRecursion)
    ->Args({8, 25})
    ->Args({8, 200})
    ->Args({12, 200})
    ->Args({16, 12})
    ->Args({16, 200})
    ->Args({20, 1})
    ->Args({20, 50})
    ->Unit(benchmark::kMillisecond);

}  // namespace
