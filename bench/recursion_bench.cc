// The backward recursion on the largest model the tables hold (N = 8, T = 25):
// the engine's recursion against the literal one it is checked against.
//   cmake -B build -DVORAN_BENCHMARKS=ON && cmake --build build && build/voran_bench
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/entry_costs.h"
#include "engine/recursion.h"
#include "engine/state_encoding.h"
#include "runtime/arithmetic_mode.h"
#include "support/literal_recursion.h"

namespace {

std::unique_ptr<voran::Model> largestModel() {
  auto model = std::make_unique<voran::Model>();
  voran::ModelParameters& p = model->parameters;
  p.partialStateCount = 8;
  p.horizon = 25;
  p.stateCount = 256;
  p.interestRate = 0.05f;
  p.revenuePerUnit = 10;
  for (int i = 1; i <= 8; ++i) {
    model->volume.v[i] = static_cast<float>(20 * i + 7);
    model->entryCost.v[1][i] = static_cast<float>(900 + 37 * i);
    for (int j = 1; j <= 8; ++j)
      model->viaCost.v[j][i] = static_cast<float>(500 + 53 * ((i * j) % 7));
  }
  voran::setBoundaryRow(*model);
  voran::buildStateBits(*model);
  voran::deriveEntryCosts(*model);
  return model;
}

void BM_Recursion(benchmark::State& state) {
  const voran::ArithmeticScope arithmetic;
  auto model = largestModel();
  for (auto _ : state) {
    voran::runRecursion(*model);
    benchmark::DoNotOptimize(model->presentValue.v[1][1]);
  }
}
BENCHMARK(BM_Recursion)->Unit(benchmark::kMillisecond);

void BM_LiteralRecursion(benchmark::State& state) {
  const voran::ArithmeticScope arithmetic;
  auto model = largestModel();
  for (auto _ : state) {
    voran::testing::literalRecursion(*model);
    benchmark::DoNotOptimize(model->presentValue.v[1][1]);
  }
}
BENCHMARK(BM_LiteralRecursion)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
