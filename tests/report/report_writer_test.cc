// The report's layout on whole runs: the width and the columns of a state
// row for every size of model, the banner's credit lines, and a report that
// goes to a full disk. The exact bytes of whole reports are fixed by the
// golden cases (tests/golden/).
#include "report/report_writer.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "runtime/channel.h"
#include "runtime/error_location.h"
#include "support/model_fixture.h"
#include "support/process.h"
#include "support/run_step.h"

namespace voran::testing {
namespace {

// An every-state model over two periods without discounting. Entering
// partial state i costs 5 + i at base and 3 via any partial state already
// entered, and an entry in period 1 earns 10 in period 2: from state 1 only
// partial states 1 to 4 are worth entering (5 earns exactly its cost, and a
// tie stays); from any other state an entry via costs 3 and always pays.
ModelValues everyStateValues(int partialStates) {
  ModelValues model;
  model.reportMode = 0;
  model.partialStateCount = static_cast<float>(partialStates);
  model.horizon = 2;
  model.interestRate = 0;
  model.revenuePerUnit = 1;
  model.entryCostPerUnit = 0;
  for (int i = 1; i <= partialStates; ++i) {
    model.volume.push_back(10);
    model.entryCost.push_back(static_cast<float>(5 + i));
  }
  model.viaCost.assign(static_cast<std::size_t>(partialStates * partialStates), 3);
  return model;
}

constexpr int kPartialStateCounts[] = {0, 1, 2, 3, 5, 8};

// Partial state i is entered in state s when bit N - i of s - 1 is set.
bool entered(int s, int i, int n) { return (((s - 1) >> (n - i)) & 1) != 0; }

TEST(ReportWriterTest, RowIs35Plus2NCharactersWhenEveryNumberFits) {
  for (const int n : kPartialStateCounts) {
    SCOPED_TRACE("N = " + std::to_string(n));
    const InMemoryRun run = runModelBytes(modelFileText(everyStateValues(n)));
    ASSERT_EQ(run.outcome.exitStatus, 0);
    const std::vector<std::string> rows = stateRows(run.report);
    EXPECT_EQ(rows.size(), 2u << n);  // every state in both periods
    for (const std::string& row : rows) {
      EXPECT_EQ(row.size(), static_cast<std::size_t>(35 + 2 * n)) << "row |" << row << "|";
    }
  }
}

TEST(ReportWriterTest, DecisionColumnsAreBlankExactlyWhenTheStateStays) {
  for (const int n : kPartialStateCounts) {
    SCOPED_TRACE("N = " + std::to_string(n));
    const InMemoryRun run = runModelBytes(modelFileText(everyStateValues(n)));
    ASSERT_EQ(run.outcome.exitStatus, 0);
    int stays = 0;
    int entries = 0;
    for (const std::string& row : stateRows(run.report)) {
      SCOPED_TRACE("row |" + row + "|");
      ASSERT_EQ(row.size(), static_cast<std::size_t>(35 + 2 * n));
      const int s = std::stoi(row.substr(0, 4));
      const int next = std::stoi(row.substr(15, 4));
      // Gap, DEC, CVIA and gap: 4 + 3 + 5 + 4 characters.
      const std::string decision = row.substr(19, 16);
      std::string bits;
      for (int i = 1; i <= n; ++i) bits += entered(s, i, n) ? " 1" : " 0";
      EXPECT_EQ(row.substr(35), bits);  // the partial states entered in s
      if (next == s) {
        ++stays;
        EXPECT_EQ(decision, std::string(16, ' '));
        continue;
      }
      ++entries;
      EXPECT_EQ(decision.substr(0, 4), "    ");
      EXPECT_EQ(decision.substr(12, 4), "    ");
      const int dec = std::stoi(decision.substr(4, 3));
      const int via = std::stoi(decision.substr(7, 5));
      ASSERT_GE(dec, 1);
      ASSERT_LE(dec, n);
      EXPECT_FALSE(entered(s, dec, n));
      EXPECT_EQ(next - s, 1 << (n - dec));  // the next state adds exactly DEC
      // Every via cost is below every base cost: the entry goes via the
      // lowest-numbered partial state already entered, if there is one.
      int lowestEntered = 0;
      for (int j = n; j >= 1; --j) {
        if (entered(s, j, n)) lowestEntered = j;
      }
      EXPECT_EQ(via, lowestEntered);
    }
    EXPECT_GT(stays, 0);
    if (n > 0) {
      EXPECT_GT(entries, 0);
    }
  }
}

// The results written into memory from a solved model.
std::string resultsOf(Model& model) {
  std::string text;
  ChannelTable channels;
  const Stopped stop = runStep([&] {
    openOutputChannelToString(channels, 1, &text, Stmt::kOpenReport);
    writeReportResults(model, channels, 1);
  });
  EXPECT_EQ(stop, Stopped{});
  return text;
}

TEST(ReportWriterTest, IntegerLoopsWriteWhatTheCountedLoopsWrite) {
  // With whole counts the writer counts in integers. The next single above
  // T, or above the state count, makes the same passes of the counted loops
  // (T + 1 and stateCount + 1 lie beyond them) but is not a whole number, so
  // the writer takes its counted loops: both must give the same bytes.
  ModelValues threeStates;
  threeStates.partialStateCount = 3;
  threeStates.horizon = 6;
  threeStates.interestRate = 0.04f;
  threeStates.revenuePerUnit = 3;
  threeStates.volume = {10, 20, 30};
  threeStates.entryCost = {47, 54, 61};
  threeStates.viaCost = {0, 12, 13, 7, 0, 14, 8, 9, 0};
  ModelValues pathOnly = threeStates;
  pathOnly.reportMode = 1;
  const std::string models[] = {crlfLines(exampleModelLines()), modelFileText(threeStates),
                                modelFileText(pathOnly),        generatedModel(8, 25, 0),
                                generatedModel(8, 25, 1),       generatedModel(0, 4, 0)};
  for (const std::string& bytes : models) {
    SCOPED_TRACE(bytes.substr(0, 40));
    const InMemoryRun run = runModelBytes(bytes);
    ASSERT_NE(run.solvedModel(), nullptr);
    Model& model = *run.model;
    const std::string whole = resultsOf(model);
    EXPECT_TRUE(whole.size() > 100);
    for (float ModelParameters::*count :
         {&ModelParameters::horizon, &ModelParameters::stateCount}) {
      const float saved = model.parameters.*count;
      model.parameters.*count = std::nextafter(saved, 1e30f);
      EXPECT_TRUE(resultsOf(model) == whole);
      model.parameters.*count = saved;
    }
  }
}

TEST(ReportWriterTest, CreditLinesArePlainAsciiOfAtMost60Characters) {
  for (const std::string_view line : {kCreditLine1, kCreditLine2}) {
    SCOPED_TRACE(std::string(line));
    EXPECT_FALSE(line.empty());
    EXPECT_LE(line.size(), 60u);
    for (const char c : line) {
      EXPECT_TRUE(c >= ' ' && c <= '~')
          << "byte " << static_cast<int>(static_cast<unsigned char>(c));
    }
  }
  const InMemoryRun run = runModelBytes(crlfLines(exampleModelLines()));
  ASSERT_EQ(run.outcome.exitStatus, 0);
  EXPECT_EQ(run.report.substr(0, kReportBanner.size()), kReportBanner);
}

TEST(ReportWriterTest, ReportOnAFullDiskStopsWith61AtTheFirstWrite) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device that is always full (/dev/full) to link the report to";
#else
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this host";
  ScratchDir dir;
  const std::string model = crlfLines(exampleModelLines());
  writeFile(dir.file("VRIN.txt"), model);
  ASSERT_EQ(symlink("/dev/full", dir.file("VROut.txt").c_str()), 0);
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 61);
  // The first byte of the report is the banner's empty first line.
  EXPECT_EQ(run.standardError,
            "\nError 61 at pgm-ctr: " + std::to_string(errorLocation(Stmt::kBannerLine)));
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(readFile(dir.file("VRIN.txt")), model);
#endif
}

}  // namespace
}  // namespace voran::testing
