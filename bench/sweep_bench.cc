// Sweep throughput on the largest model the tables hold (N = 8, T = 25, the
// optimal path), 8,000 points: points per second on one thread and on every
// core.
//   cmake -B build -DVORAN_BENCHMARKS=ON && cmake --build build && build/voran_bench
//   --benchmark_filter=Sweep
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "sweep/parallel_runs.h"
#include "sweep/sweep.h"

namespace {

voran::ModelTemplate largestModel() {
  std::ifstream in(std::string(VORAN_SOURCE_DIR) + "/bench/models/largest-path/VRIN.txt",
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const voran::FieldRole rate{voran::Filled::kInterestRate};
  return voran::makeTemplate(bytes.str(), std::vector<voran::FieldRole>{rate}).model;
}

void BM_SweepPoints(benchmark::State& state) {
  voran::SweepRequest request;
  request.model = largestModel();
  request.from = 0.01;
  request.to = 0.2;
  request.steps = 7999;
  request.jobs = static_cast<int>(state.range(0));
  std::size_t points = 0;
  for (auto _ : state) {
    const voran::SweepResult sweep = voran::runSweep(request);
    benchmark::DoNotOptimize(sweep.points.data());
    points += sweep.points.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(points));
  state.counters["jobs"] = static_cast<double>(request.jobs);
}
BENCHMARK(BM_SweepPoints)
    ->Arg(1)
    ->Arg(voran::defaultJobs())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
