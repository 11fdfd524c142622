// The backward recursion on the largest model the tables hold (N = 8, T = 25):
// the engine's recursion against the literal one it is checked against.
//   cmake -B build -DVORAN_BENCHMARKS=ON && cmake --build build && build/voran_bench
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/entry_costs.h"
#include "engine/recursion.h"
#include "engine/solve_workspace.h"
#include "engine/state_encoding.h"
#include "largest_model.h"
#include "runtime/arithmetic_mode.h"
#include "support/literal_recursion.h"

namespace {

void BM_Recursion(benchmark::State& state) {
  const voran::ArithmeticScope arithmetic;
  auto model = voran::preparedLargestModel();
  for (auto _ : state) {
    voran::runRecursion(*model);
    benchmark::DoNotOptimize(model->presentValue.v[1][1]);
  }
}
BENCHMARK(BM_Recursion)->Unit(benchmark::kMillisecond);

// The same solve as the solves of a sweep, a map or a risk run make it: with
// the thread's workspace, whose successor lists and tables the first
// iteration makes and every later one finds.
void BM_RecursionWithWorkspace(benchmark::State& state) {
  const voran::ArithmeticScope arithmetic;
  auto model = voran::preparedLargestModel();
  const auto workspace = std::make_unique<voran::SolveWorkspace>();
  for (auto _ : state) {
    voran::runRecursion(*model, voran::RecursionOptions{.workspace = workspace.get()});
    benchmark::DoNotOptimize(model->presentValue.v[1][1]);
  }
}
BENCHMARK(BM_RecursionWithWorkspace)->Unit(benchmark::kMillisecond);

void BM_LiteralRecursion(benchmark::State& state) {
  const voran::ArithmeticScope arithmetic;
  auto model = voran::preparedLargestModel();
  for (auto _ : state) {
    voran::testing::literalRecursion(*model);
    benchmark::DoNotOptimize(model->presentValue.v[1][1]);
  }
}
BENCHMARK(BM_LiteralRecursion)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
