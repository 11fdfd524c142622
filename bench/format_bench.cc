// Numeric fields per second on the fields of report rows: the reference
// formatter (snprintf's digits, std::string appends), the string wrapper of
// the fast one, and the fast one into a buffer with masks parsed once.
//   scripts/build release && build/voran_bench --benchmark_filter=Format
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "report/format_number.h"
#include "support/reference_format.h"

namespace {

struct ReportField {
  std::string_view mask;
  voran::FieldMask field;
  float value;
};

// Rows of a model of 8 partial states: the state and the next one, the
// present value with its fraction, a decision, its entry cost and 8 bits.
std::vector<ReportField> reportRows() {
  constexpr std::string_view kState = "####";
  constexpr std::string_view kValue = "##########.";
  constexpr std::string_view kDecision = "###";
  constexpr std::string_view kCost = "#####";
  constexpr std::string_view kBit = "##";
  std::mt19937 random(42);
  std::uniform_int_distribution<int> state(1, 256);
  std::uniform_real_distribution<float> value(-2e4f, 3e7f);
  std::uniform_int_distribution<int> decision(1, 8);
  std::uniform_int_distribution<int> cost(400, 1300);
  std::uniform_int_distribution<int> bit(0, 1);
  std::vector<ReportField> fields;
  auto add = [&](std::string_view mask, float v) {
    fields.push_back(ReportField{mask, voran::parseFieldMask(mask), v});
  };
  for (int row = 0; row < 1024; ++row) {
    add(kState, static_cast<float>(state(random)));
    add(kValue, value(random));
    add(kState, static_cast<float>(state(random)));
    add(kDecision, static_cast<float>(decision(random)));
    add(kCost, static_cast<float>(cost(random)));
    for (int i = 0; i < 8; ++i) add(kBit, static_cast<float>(bit(random)));
  }
  return fields;
}

void BM_FormatReference(benchmark::State& state) {
  const std::vector<ReportField> fields = reportRows();
  for (auto _ : state) {
    for (const ReportField& f : fields) {
      benchmark::DoNotOptimize(voran::testing::referenceFormatNumber(f.mask, f.value));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fields.size()));
}
BENCHMARK(BM_FormatReference);

void BM_FormatNumber(benchmark::State& state) {
  const std::vector<ReportField> fields = reportRows();
  for (auto _ : state) {
    for (const ReportField& f : fields) {
      benchmark::DoNotOptimize(voran::formatNumber(f.mask, f.value));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fields.size()));
}
BENCHMARK(BM_FormatNumber);

void BM_FormatField(benchmark::State& state) {
  const std::vector<ReportField> fields = reportRows();
  char text[voran::kShortFieldBufferSize];
  for (auto _ : state) {
    for (const ReportField& f : fields) {
      benchmark::DoNotOptimize(voran::formatField(f.field, f.value, text));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fields.size()));
}
BENCHMARK(BM_FormatField);

// The exponent form's path: every value from 10^19 up through the image.
std::vector<float> largeValues() {
  std::mt19937 random(43);
  std::uniform_real_distribution<float> exponent(19.5f, 38.5f);
  std::vector<float> values;
  for (int i = 0; i < 1024; ++i) values.push_back(std::pow(10.0f, exponent(random)));
  return values;
}

void BM_DecimalImageReference(benchmark::State& state) {
  const std::vector<float> values = largeValues();
  for (auto _ : state) {
    for (const float v : values) benchmark::DoNotOptimize(voran::testing::referenceDecimalImage(v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_DecimalImageReference);

void BM_DecimalImage(benchmark::State& state) {
  const std::vector<float> values = largeValues();
  for (auto _ : state) {
    for (const float v : values) benchmark::DoNotOptimize(voran::decimalImage(v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_DecimalImage);

}  // namespace
