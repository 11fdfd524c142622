/*
 * Builds model files as text, loads them from memory and picks rows out of reports. Hand-written
 * lines come from exampleModelLines and editedExample and are joined by crlfLines; computed models
 * go from ModelValues through modelFileText, which ends in the same crlfLines. variedModels draws
 * on both routes and then damages copies of the results. The loader reads fields by position, so
 * the order in which lines are added is part of the format.
 */
#include "support/model_fixture.h"

#include <cstdio>
#include <random>

#include "input/model_loader.h"
#include "report/report_writer.h"
#include "runtime/channel.h"
#include "runtime/run_error.h"

namespace voran::testing {

const std::string kReportBanner =
    "\r\n"
    "OPTIMAL RESULTS FROM VORAN\r\n"
    "Staged entry of partial states, optimized backwards\r\n"
    "in time by dynamic programming over all states\r\n";

std::vector<std::string> exampleModelLines() {
  return {
      "Two partial states",
      "1 report only the optimal path",
      "2 partial states",
      "5 periods",
      ".05 interest rate per period",
      "10 revenue per unit of volume",
      "2 entry cost per unit of volume",
      "100 volume of partial state 1",
      "50 volume of partial state 2",
      "300 entry cost of partial state 1",
      "200 entry cost of partial state 2",
      "0 enter 1 via 1 (not used)",
      "150 enter 1 via 2",
      "120 enter 2 via 1",
      "0 enter 2 via 2 (not used)",
  };
}

std::vector<std::string> stateRows(const std::string& report) {
  std::vector<std::string> rows;
  bool inRows = false;
  std::size_t start = 0;
  // Each search starts just past the previous CR LF; text after the last CR LF is not looked at.
  for (std::size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = report.substr(start, end - start);
    if (line == kRuleLine) {
      inRows = true;
    } else if (line.empty()) {
      inRows = false;
    } else if (inRows) {
      rows.push_back(line);
    }
  }
  return rows;
}

std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> editedExample(std::size_t line, const std::string& text) {
  std::vector<std::string> lines = exampleModelLines();
  lines.at(line - 1) = text;
  return lines;
}

Stopped loadFromBytes(Model& model, std::string_view bytes) {
  constexpr int kChannel = 2;
  ChannelTable channels;
  // Opening and loading share one step, so a stop in either comes back through the same result.
  return runStep([&] {
    openInputChannelOnBytes(channels, kChannel, bytes, Stmt::kOpenModel);
    loadModel(model, channels, kChannel);
  });
}

namespace {

std::string numberText(float value) {
  char buffer[64];
  // Nine significant digits bring any finite float back exactly: 0.05f is written as 0.0500000007,
  // and 5 stays 5.
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
  return buffer;
}

}  // namespace

std::string modelFileText(const ModelValues& values) {
  std::vector<std::string> lines = {values.title};
  const auto add = [&](float value, const std::string& comment) {
    lines.push_back(numberText(value) + " " + comment);
  };
  add(values.reportMode, "report mode");
  add(values.partialStateCount, "partial states");
  add(values.horizon, "periods");
  add(values.interestRate, "interest rate");
  add(values.revenuePerUnit, "revenue per unit");
  add(values.entryCostPerUnit, "entry cost per unit");
  for (float v : values.volume) add(v, "volume");
  for (float v : values.entryCost) add(v, "entry cost");
  for (float v : values.viaCost) add(v, "via cost");
  return crlfLines(lines);
}

// Valid models of every size, models whose runs fault in each stage, and
// damaged copies of them.
std::vector<std::string> variedModels() {
  // The fixed seed makes the damage repeat from run to run with the same standard library.
  std::mt19937 random(1222u);
  std::vector<std::string> models;
  const float rates[] = {0.05f, 0.0f, -4.0f, 1000.0f, 500.0f, 8.0f, 0.3f};
  const float horizons[] = {0, 1, 3, 7, 25, 26};
  for (int n = 0; n <= 8; ++n) {
    for (int k = 0; k < 12; ++k) {
      ModelValues values;
      values.reportMode = static_cast<float>(k % 2);
      values.partialStateCount = static_cast<float>(n);
      // The index moves with both n and k, so twelve values of k meet each horizon twice: n = 2
      // and k = 5 give index 7 % 6 = 1, a horizon of 1.
      values.horizon = horizons[(n + k) % std::size(horizons)];
      if (n >= 6 && values.reportMode == 0) values.horizon = 2;  // keep the reports small
      values.interestRate = rates[k % std::size(rates)];
      values.revenuePerUnit = static_cast<float>(1 + k);
      values.entryCostPerUnit = 0.5f;
      for (int i = 1; i <= n; ++i) {
        values.volume.push_back(static_cast<float>(10 * i + k));
        values.entryCost.push_back(static_cast<float>(40 + 7 * i));
      }
      // One cost for each ordered pair, the unused i = j ones included; the values wrap below 50,
      // so i = 3 gives 39 and i = 4 gives 2.
      for (int i = 1; i <= n * n; ++i) values.viaCost.push_back(static_cast<float>((i * 13) % 50));
      models.push_back(modelFileText(values));
    }
  }
  models.push_back(crlfLines(exampleModelLines()));
  models.push_back(crlfLines(editedExample(4, "5")));       // too few fields: 62
  models.push_back(crlfLines(editedExample(9, "1E39 x")));  // overflow while loading: 6
  models.push_back(std::string(40000, 'T'));                // title too long: 15
  // Damaged copies: bytes that have a role in the field rules.
  const std::string damage =
      " \t\n\r,\"\x1a"
      "0123456789E.-";
  // Taken before the damaged copies are added, so that each copy starts from one of the 9 * 12 + 4
  // = 112 models above and not from another copy.
  const std::size_t valid = models.size();
  for (std::size_t k = 0; k < 200; ++k) {
    std::string copy = models[k % valid];
    for (int e = 0; e < 3; ++e) {
      // The upper bound is inclusive, so a byte may also land at the very end; the size is read
      // again for each insertion because the copy grows.
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, copy.size())(random);
      copy.insert(at, 1, damage[random() % damage.size()]);
    }
    models.push_back(std::move(copy));
  }
  return models;
}

std::string generatedModel(int n, int t, float reportMode) {
  ModelValues values;
  values.title = "generated model of " + std::to_string(n) + " partial states";
  values.reportMode = reportMode;
  values.partialStateCount = static_cast<float>(n);
  values.horizon = static_cast<float>(t);
  values.interestRate = 0.04f;
  values.revenuePerUnit = 3;
  values.entryCostPerUnit = 0.5f;
  for (int i = 1; i <= n; ++i) values.volume.push_back(static_cast<float>(10 * i));
  for (int i = 1; i <= n; ++i) values.entryCost.push_back(static_cast<float>(40 + 7 * i));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      // Row by row with a zero diagonal: n = 2 gives 0, 7, 11, 0.
      values.viaCost.push_back(i == j ? 0.0f : static_cast<float>(5 * i + j));
    }
  }
  return modelFileText(values);
}

}  // namespace voran::testing
