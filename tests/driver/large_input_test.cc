// Model files of 100 MiB: a text field far over its 32,750-byte limit stops
// the run with error 15 after reading only as far as the limit, and whatever
// follows a complete model is never read. The model file is read in 128-byte
// blocks, so neither the time nor the memory of a run grows with the file:
// each case is run on a 100 MiB file and on a small file of the same shape,
// and both runs must end alike, take about as much memory and take well
// under a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "engine/model.h"
#include "input/field_reader.h"
#include "input/model_loader.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/channel.h"
#include "runtime/run_error.h"
#include "support/model_fixture.h"
#include "support/process.h"

namespace voran::testing {
namespace {

constexpr long long kLargeFileBytes = 100LL << 20;  // 100 MiB
constexpr long long kSmallFileBytes = 64LL << 10;   // twice the text field limit
// The program's peak memory may differ between the two sizes by page-level
// noise only; 1 MiB is 1% of the large file.
constexpr long kMemoryNoiseKb = 1024;
// Far below the large file: a reader that kept the file would pass this.
constexpr long kMemoryCeilingKb = 64 << 10;

// A model file: `head`, then `fillBytes` bytes repeating `fill`, then `tail`.
struct LargeModel {
  const char* name;
  std::string head;
  std::string fill;
  std::string tail;
  int error;   // 0: a normal end
  Stmt where;  // the statement of the error
};

void writeLargeModel(const std::string& path, const LargeModel& shape, long long fillBytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << shape.head;
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += shape.fill;
  chunk.resize(1u << 20);
  for (long long left = fillBytes; left > 0; left -= static_cast<long long>(chunk.size())) {
    out.write(chunk.data(), static_cast<std::streamsize>(std::min<long long>(left, chunk.size())));
  }
  out << shape.tail;
  ASSERT_TRUE(out.good()) << path;
}

std::vector<LargeModel> largeModels() {
  const std::string model = crlfLines(exampleModelLines());
  return {
      // No comma, CR or quote: the title runs on.
      {"title far over the limit", "", "a very long title ", "\r\n", 15, Stmt::kReadTitle},
      {"quoted title never closed", "\"", "commas, CRs\r\n and LFs\n inside quotes ", "", 15,
       Stmt::kReadTitle},
      {"comment far over the limit", "Title\r\n1 ", "report mode comment\t", "\r\n", 15,
       Stmt::kReadReportMode},
      // The numeric field keeps 255 zeros (0); the rest runs into its comment.
      {"zeros far over the limit", "Title\r\n", "0", "\r\n", 15, Stmt::kReadReportMode},
      // 255 digits are far beyond single precision: the overflow of the
      // store is pending when the comment field stops, and outranks its 15.
      {"digits far over the limit", "Title\r\n", "1234567890", "\r\n", 6, Stmt::kReadReportMode},
      {"valid model followed by junk", model, "junk 1E39,\"\r\n\x1a 9 & . E -\t", "", 0,
       Stmt::kRunSteps},
  };
}

class LargeInputTest : public ::testing::TestWithParam<int> {};

TEST_P(LargeInputTest, NeitherMemoryNorTimeGrowsWithTheFile) {
  const LargeModel shape = largeModels()[static_cast<std::size_t>(GetParam())];
  ScratchDir small;
  ScratchDir large;
  writeLargeModel(small.file("VRIN.txt"), shape, kSmallFileBytes);
  writeLargeModel(large.file("VRIN.txt"), shape, kLargeFileBytes);

  ProcessOptions measured;
  measured.measurePeakMemory = true;
  measured.timeoutSeconds = 30;
  const ProcessResult smallRun = runVoran(small.path, measured);
  const ProcessResult largeRun = runVoran(large.path, measured);

  EXPECT_EQ(largeRun.exitStatus, shape.error);
  if (shape.error == 0) {
    EXPECT_EQ(largeRun.standardError, "");
    // The junk makes no difference to the report.
    EXPECT_EQ(readFile(large.file("VROut.txt")), readFile(small.file("VROut.txt")));
    ScratchDir alone;
    writeFile(alone.file("VRIN.txt"), shape.head);
    EXPECT_EQ(runVoran(alone.path).exitStatus, 0);
    EXPECT_EQ(readFile(large.file("VROut.txt")), readFile(alone.file("VROut.txt")));
  } else {
    EXPECT_EQ(largeRun.standardError, "\nError " + std::to_string(shape.error) + " at pgm-ctr: " +
                                          std::to_string(errorLocation(shape.where)));
    EXPECT_EQ(readFile(large.file("VROut.txt")), "");
  }
  EXPECT_EQ(smallRun.exitStatus, largeRun.exitStatus);
  EXPECT_EQ(smallRun.standardError, largeRun.standardError);

  EXPECT_LT(largeRun.seconds, 1.0 * timeScale());
  RecordProperty("milliseconds", std::to_string(static_cast<int>(largeRun.seconds * 1000)));

  if (runsUnderEmulator()) {
    GTEST_SKIP() << "peak memory not checked: under an emulator it would be the emulator's, "
                    "its translated code and its own allocations included, not the program's";
  }
  ASSERT_GT(smallRun.peakMemoryKb, 0) << "peak memory not measured";
  ASSERT_GT(largeRun.peakMemoryKb, 0) << "peak memory not measured";
  EXPECT_LT(largeRun.peakMemoryKb, smallRun.peakMemoryKb + kMemoryNoiseKb)
      << "small " << smallRun.peakMemoryKb << " kB, large " << largeRun.peakMemoryKb << " kB";
  EXPECT_LT(largeRun.peakMemoryKb, kMemoryCeilingKb);
  RecordProperty("peak_memory_kb", std::to_string(largeRun.peakMemoryKb));
}

std::string largeModelName(const ::testing::TestParamInfo<int>& param) {
  std::string name;
  for (const char c : std::string(largeModels()[static_cast<std::size_t>(param.param)].name)) {
    if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(c);
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(LargeModels, LargeInputTest,
                         ::testing::Range(0, static_cast<int>(largeModels().size())),
                         largeModelName);

// How far the reader goes into a large file, counted in blocks read.
class LargeInputBlocksTest : public ::testing::Test {
 protected:
  static constexpr int kChannel = 4;
  ChannelTable channels_;
};

TEST_F(LargeInputBlocksTest, TooLongTitleIsReadOnlyUpToOneByteBeyondTheLimit) {
  ScratchDir dir;
  writeLargeModel(dir.file("VRIN.txt"), largeModels()[0], kLargeFileBytes);
  const Stopped stop = runStep([&] {
    openInputChannel(channels_, kChannel, dir.file("VRIN.txt"), Stmt::kOpenModel);
    readTextField(channels_, kChannel, Stmt::kReadTitle);
  });
  EXPECT_EQ(stop.number, 15);
  // The 32,751st byte (offset 32,750) lies in block 256, the last one read.
  const InputChannel& in = channels_.entries[kChannel].input;
  EXPECT_EQ(in.blocksRead, 256u);
  EXPECT_EQ(in.blockOffset, 255u * 128u);
}

TEST_F(LargeInputBlocksTest, WhatFollowsAValidModelIsNeverRead) {
  ScratchDir dir;
  const LargeModel shape = largeModels().back();
  writeLargeModel(dir.file("VRIN.txt"), shape, kLargeFileBytes);
  Model model;
  const Stopped stop = runStep([&] {
    openInputChannel(channels_, kChannel, dir.file("VRIN.txt"), Stmt::kOpenModel);
    loadModel(model, channels_, kChannel);
  });
  EXPECT_EQ(stop, Stopped{});
  EXPECT_EQ(model.parameters.stateCount, 4);
  // Only the blocks that hold the model, the last one ending in junk.
  const InputChannel& in = channels_.entries[kChannel].input;
  EXPECT_EQ(in.blocksRead, (shape.head.size() + 127) / 128);
  EXPECT_EQ(in.nextOffset, shape.head.size());
}

}  // namespace
}  // namespace voran::testing
