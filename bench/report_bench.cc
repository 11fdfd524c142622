// The report writer in memory, on the solved largest model (N = 8, T = 25,
// every state: 102,610 fields, 342,655 bytes a report): into the report's
// buffer with write requests that go nowhere, into a string as a run in
// memory writes it, and one write request per field as the report was
// written before it had a buffer (the reference in the test tree, onto a
// device in memory).
//   scripts/build bench && build/bench/voran_bench --benchmark_filter=Report
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "driver/run.h"
#include "report/report_writer.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/channel.h"
#include "support/model_fixture.h"
#include "support/reference_report.h"

namespace {

// The largest model, solved, with no report results written yet.
voran::InMemoryRun& solvedLargestModel() {
  static voran::InMemoryRun run = voran::runModelBytes(
      voran::testing::generatedModel(8, 25, 0), voran::InMemoryRunOptions{.writeResults = false});
  return run;
}

constexpr std::int64_t kFieldsPerReport = 102610 - 7;  // without the banner's 7

// A report file whose writes store everything and keep nothing.
struct NowhereFile {
  static int open(void*, const char*, voran::FileAccess) { return 3; }
  static std::int64_t read(void*, int, void*, std::size_t) { return 0; }
  static std::int64_t write(void* context, int, const void*, std::size_t count) {
    ++*static_cast<std::int64_t*>(context);
    return static_cast<std::int64_t>(count);
  }
  static int none(void*, int) { return 0; }
  static int lock(void*, int) { return 0; }
  static int cut(void*, int, std::uint64_t) { return 0; }
  static int facts(void*, int, voran::FileFacts* facts) {
    *facts = {};
    facts->regular = true;
    return 0;
  }
};

void BM_ReportBuffered(benchmark::State& state) {
  voran::Model& model = *solvedLargestModel().model;
  const voran::ArithmeticScope arithmetic;
  std::int64_t writes = 0;
  voran::ChannelTable channels;
  channels.calls =
      voran::FileCalls{&writes,           NowhereFile::open, NowhereFile::read, NowhereFile::write,
                       NowhereFile::none, NowhereFile::lock, NowhereFile::cut,  NowhereFile::facts,
                       NowhereFile::none};
  voran::openOutputChannel(channels, 1, "VROut.txt", voran::Stmt::kOpenReport);
  for (auto _ : state) {
    voran::writeReportResults(model, channels, 1);
    benchmark::DoNotOptimize(voran::flushAllChannels(channels));
  }
  state.SetItemsProcessed(state.iterations() * kFieldsPerReport);
  state.counters["writes per report"] =
      static_cast<double>(writes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReportBuffered)->Unit(benchmark::kMillisecond);

void BM_ReportIntoString(benchmark::State& state) {
  voran::Model& model = *solvedLargestModel().model;
  const voran::ArithmeticScope arithmetic;
  std::string report;
  voran::ChannelTable channels;
  voran::openOutputChannelToString(channels, 1, &report, voran::Stmt::kOpenReport);
  for (auto _ : state) {
    report.clear();
    voran::writeReportResults(model, channels, 1);
    benchmark::DoNotOptimize(report.data());
  }
  state.SetItemsProcessed(state.iterations() * kFieldsPerReport);
}
BENCHMARK(BM_ReportIntoString)->Unit(benchmark::kMillisecond);

void BM_ReportOneWritePerFieldReference(benchmark::State& state) {
  voran::Model& model = *solvedLargestModel().model;
  const voran::ArithmeticScope arithmetic;
  for (auto _ : state) {
    voran::testing::ReferenceDevice device;
    voran::testing::referenceWriteResults(model, device);
    benchmark::DoNotOptimize(device.stored.data());
  }
  state.SetItemsProcessed(state.iterations() * kFieldsPerReport);
}
BENCHMARK(BM_ReportOneWritePerFieldReference)->Unit(benchmark::kMillisecond);

}  // namespace
