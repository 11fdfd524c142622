// The report's buffer against the report written one field per write request
// (support/reference_report.h): on a device in memory that fails at every
// byte of a report, with every kind of write failure of the error table, and
// with buffers from the usual one down to one that holds no field, the
// report left, the error number and its statement are the reference's. The
// same for a run that stops for a reason of its own (a subscript error, an
// arithmetic fault) while fields are still buffered.
#include "runtime/channel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "driver/run.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/errno_values.h"
#include "runtime/termination.h"
#include "support/model_fixture.h"
#include "support/process.h"
#include "support/reference_report.h"

namespace voran::testing {
namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// The run's two files in memory, the report on the failing device of the
// reference (or, `transient`, one whose failure is over after the first
// short write). No file on disk is touched.
struct MemoryFiles {
  std::string model;
  std::string report = "an earlier report\r\n";
  std::uint64_t failAt = kNever;
  int failErrno = ENOSPC;
  bool transient = false;
  bool regular = true;  // else the report is a pipe
  std::size_t modelRead = 0;
  int writes = 0;

  static constexpr int kReportFd = 40;
  static constexpr int kModelFd = 41;

  static MemoryFiles& of(void* context) { return *static_cast<MemoryFiles*>(context); }
  static int fail(int errnoValue) {
    errno = errnoValue;
    return -1;
  }
  static int open(void*, const char* path, FileAccess) {
    if (std::strcmp(path, "VROut.txt") == 0) return kReportFd;
    if (std::strcmp(path, "VRIN.txt") == 0) return kModelFd;
    return fail(ENOENT);
  }
  static std::int64_t read(void* context, int fd, void* buffer, std::size_t count) {
    MemoryFiles& self = of(context);
    if (fd != kModelFd) return fail(EBADF);
    const std::size_t got = std::min(count, self.model.size() - self.modelRead);
    std::memcpy(buffer, self.model.data() + self.modelRead, got);
    self.modelRead += got;
    return static_cast<std::int64_t>(got);
  }
  static std::int64_t write(void* context, int fd, const void* buffer, std::size_t count) {
    MemoryFiles& self = of(context);
    if (fd != kReportFd) return fail(EBADF);
    ++self.writes;
    const std::uint64_t begin = self.report.size();
    std::size_t stored = count;
    if (begin >= self.failAt) return fail(self.failErrno);
    if (begin + count > self.failAt) {
      stored = static_cast<std::size_t>(self.failAt - begin);
      if (self.transient) self.failAt = kNever;
    }
    self.report.append(static_cast<const char*>(buffer), stored);
    return static_cast<std::int64_t>(stored);
  }
  static int fsync(void*, int) { return 0; }
  static int lock(void*, int) { return 0; }
  static int cut(void* context, int fd, std::uint64_t length) {
    if (fd == kReportFd) of(context).report.resize(static_cast<std::size_t>(length));
    return 0;
  }
  static int facts(void* context, int fd, FileFacts* facts) {
    MemoryFiles& self = of(context);
    facts->regular = fd != kReportFd || self.regular;
    facts->size = fd == kReportFd ? self.report.size() : self.model.size();
    return 0;
  }
  static int close(void*, int) { return 0; }

  FileCalls fileCalls() {
    return FileCalls{this, open, read, write, fsync, lock, cut, facts, close};
  }
};

// Every kind of failed write that the error table tells apart (EINTR is
// made again and so is no failure, and a device failing with it for ever
// would never let the run end).
const int kWriteErrnos[] = {ENOSPC, EFBIG, EDQUOT, EIO,    EPIPE,  ENXIO,  EAGAIN,
                            EROFS,  EBADF, EINVAL, ENOMEM, EFAULT, EACCES, ENOMEDIUM};

struct BufferSize {
  const char* name;
  std::size_t bytes;  // 0: the usual buffer
  std::size_t fields;
};

const BufferSize kBufferSizes[] = {
    {"the usual buffer", 0, 0},
    {"a buffer of 64 bytes and 8 fields", 64, 8},
    {"a buffer of 100 bytes and 50 fields", 100, 50},
    {"a buffer too small for any field", 1, 1},
    {"a buffer of no field", 64, 0},
};

std::string describe(std::uint64_t failAt, int errnoValue) {
  return "failing at byte " + std::to_string(failAt) + " with " + std::strerror(errnoValue);
}

Stopped bufferedRun(MemoryFiles& files, const BufferSize& size) {
  files.modelRead = 0;
  const FileCalls calls = files.fileCalls();
  const auto model = std::make_unique<Model>();
  const RunOutcome outcome =
      runInCurrentDirectory(*model, DirectoryRunOptions{.console = false,
                                                        .fileCalls = &calls,
                                                        .reportBufferBytes = size.bytes,
                                                        .reportBufferFields = size.fields});
  EXPECT_EQ(outcome.exitStatus, outcome.errorNumber);
  return Stopped{outcome.errorNumber, outcome.errorLocation};
}

// Every byte offset of the report (and one past its end, where nothing
// fails), every kind of failure, every buffer size.
void compareWholeRuns(const std::string& modelBytes) {
  // The run finds its files' names in an empty directory at once.
  const ScratchDir dir;
  const InDirectory inside(dir.path);
  ReferenceRun reference(modelBytes);
  ReferenceDevice whole;
  const Stopped normal = referenceRunOn(reference, whole);
  ASSERT_FALSE(whole.stored.empty());
  MemoryFiles unfailing;
  unfailing.model = modelBytes;
  EXPECT_EQ(bufferedRun(unfailing, kBufferSizes[0]), normal);
  EXPECT_EQ(unfailing.report, whole.stored);
  for (const BufferSize& size : kBufferSizes) {
    SCOPED_TRACE(size.name);
    int differences = 0;
    for (std::uint64_t failAt = 0; failAt <= whole.stored.size() && differences < 5; ++failAt) {
      for (const int errnoValue : kWriteErrnos) {
        ReferenceDevice device{failAt, errnoValue, {}, {}};
        const Stopped expected = referenceRunOn(reference, device);
        MemoryFiles files;
        files.model = modelBytes;
        files.failAt = failAt;
        files.failErrno = errnoValue;
        const Stopped stopped = bufferedRun(files, size);
        if (stopped != expected || files.report != device.stored) {
          ++differences;
          ADD_FAILURE() << describe(failAt, errnoValue) << ": " << stopped << " leaving "
                        << files.report.size() << " bytes, the reference " << expected
                        << " leaving " << device.stored.size();
        }
      }
    }
  }
}

TEST(ChannelTest, ExampleRunFailingAtEveryByteLeavesWhatOneWritePerFieldLeaves) {
  compareWholeRuns(crlfLines(exampleModelLines()));
}

TEST(ChannelTest, EveryStateRunOfThreePartialStatesFailingAtEveryByteLeavesTheSame) {
  compareWholeRuns(generatedModel(3, 2, 0));
}

TEST(ChannelTest, RunStoppedByTheRecursionAfterTheBannerReportsAnEarlierFailedWrite) {
  // The banner is still buffered when the recursion stops with 9: a failure
  // to write it came first and is the stop reported.
  const std::string model =
      readFile(std::string(VORAN_SOURCE_DIR) + "/tests/golden/horizon-beyond-table/VRIN.txt");
  ReferenceRun reference(model);
  ReferenceDevice whole;
  EXPECT_EQ(referenceRunOn(reference, whole).number, 9);
  EXPECT_EQ(whole.stored, kReportBanner);
  compareWholeRuns(model);
}

// A few fields and a stop of the run's own, played on the real channel and
// on the reference device alike.
struct Step {
  enum Kind { kField, kFault, kEndStatement, kRaise } kind;
  std::string bytes;  // kField
  Stmt at;
  int number = 0;  // kFault, kRaise
};

using Sink = std::function<void(std::string_view, Stmt)>;

void play(const std::vector<Step>& steps, const Sink& write) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kField:
        write(step.bytes, step.at);
        break;
      case Step::kFault:
        recordFault(step.number);
        break;
      case Step::kEndStatement:
        checkFault(step.at);
        break;
      case Step::kRaise:
        raiseError(step.number, step.at);
    }
  }
}

// The steps on the real channel, with the driver's error stop.
Stopped playBuffered(const std::vector<Step>& steps, MemoryFiles& files, const BufferSize& size) {
  const ArithmeticScope arithmetic;
  ChannelTable channels;
  channels.calls = files.fileCalls();
  if (size.bytes != 0) {
    channels.outputBufferBytes = size.bytes;
    channels.outputBufferFields = size.fields;
  }
  try {
    openOutputChannel(channels, 1, "VROut.txt", Stmt::kOpenReport);
    play(steps, [&](std::string_view bytes, Stmt at) {
      writeBytes(outputChannel(channels, 1, at), bytes, at);
    });
    closeChannel(channels, 1, Stmt::kCloseReport);
    endRun(channels);
    return Stopped{};
  } catch (const RunError& error) {
    const RunError stop = errorStop(channels, error, false);
    return Stopped{stop.number, stop.location};
  }
}

Step field(std::string bytes, Stmt at) { return Step{Step::kField, std::move(bytes), at}; }

TEST(ChannelTest, StopOfTheRunLeavesTheFieldsWrittenBeforeItOrAnEarlierFailedWrite) {
  const std::vector<Step> fields = {field("\r\n", Stmt::kBannerLine),
                                    field("OPTIMAL", Stmt::kBannerLine),
                                    field("   1", Stmt::kWriteStateAndValue),
                                    field("      1234.", Stmt::kWriteStateAndValue),
                                    field(" 1", Stmt::kWriteBits),
                                    field(" 0", Stmt::kWriteBits)};
  auto with = [&](std::vector<Step> tail) {
    std::vector<Step> steps = fields;
    steps.insert(steps.end(), tail.begin(), tail.end());
    return steps;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"every field written, the channel closed", fields},
      {"a subscript error after the fields",
       with({Step{Step::kRaise, "", Stmt::kWriteBits, kErrorSubscriptOutOfRange}})},
      {"an overflow at the end of the last field's statement",
       with({Step{Step::kFault, "", Stmt::kWriteBits, kErrorOverflow},
             Step{Step::kEndStatement, "", Stmt::kWriteBits}})},
      // A field whose own write fails while its statement's fault is
      // pending stops with the fault's number.
      {"a field written while an overflow is pending",
       with({Step{Step::kFault, "", Stmt::kEndRow, kErrorOverflow}, field("\r\n", Stmt::kEndRow),
             field("\r\n", Stmt::kEndRow), Step{Step::kEndStatement, "", Stmt::kEndRow}})},
      {"a field after the fault's statement has ended",
       with({Step{Step::kFault, "", Stmt::kEndRow, kErrorOverflow},
             Step{Step::kEndStatement, "", Stmt::kEndRow}, field("never", Stmt::kEndRow)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceDevice whole;
    runStep([&] { play(c.steps, [&](std::string_view b, Stmt at) { whole.write(b, at); }); });
    for (const BufferSize& size : kBufferSizes) {
      SCOPED_TRACE(size.name);
      for (std::uint64_t failAt = 0; failAt <= whole.stored.size() + 1; ++failAt) {
        for (const int errnoValue : kWriteErrnos) {
          SCOPED_TRACE(describe(failAt, errnoValue));
          ReferenceDevice device{failAt, errnoValue, {}, {}};
          const Stopped expected = runStep(
              [&] { play(c.steps, [&](std::string_view b, Stmt at) { device.write(b, at); }); });
          MemoryFiles files;
          files.failAt = failAt;
          files.failErrno = errnoValue;
          EXPECT_EQ(playBuffered(c.steps, files, size), expected);
          EXPECT_EQ(files.report, device.stored);
        }
      }
    }
  }
}

TEST(ChannelTest, ShortWriteThatIsNotAFailureGoesOn) {
  // The device stores part of one write request and then takes everything
  // again. Between two fields that is no failure of either (each field's own
  // write would have gone through); inside a field of a regular file it is
  // that field's short write, 61. A pipe takes a field's own write whole, so
  // there the rest is written and the run goes on.
  const std::string model = crlfLines(exampleModelLines());
  const ScratchDir dir;
  const InDirectory inside(dir.path);
  ReferenceRun reference(model);
  ReferenceDevice whole;
  ASSERT_EQ(referenceRunOn(reference, whole), Stopped{});
  std::vector<bool> fieldStart(whole.stored.size() + 1, false);
  for (const ReferenceField& f : whole.fields) fieldStart[f.begin] = true;
  for (const bool regular : {true, false}) {
    for (std::uint64_t failAt = 1; failAt < whole.stored.size(); ++failAt) {
      SCOPED_TRACE(std::string(regular ? "a regular file" : "a pipe") + " storing short at byte " +
                   std::to_string(failAt));
      MemoryFiles files;
      files.model = model;
      files.failAt = failAt;
      files.transient = true;
      files.regular = regular;
      if (!regular) files.report.clear();  // a pipe is not cut
      const Stopped stopped = bufferedRun(files, kBufferSizes[0]);
      if (!regular || fieldStart[failAt]) {
        EXPECT_EQ(stopped, Stopped{});
        EXPECT_EQ(files.report, whole.stored);
        EXPECT_EQ(files.writes, 2);
      } else {
        ReferenceDevice device{failAt, 0, {}, {}};
        EXPECT_EQ(stopped, referenceRunOn(reference, device));
        EXPECT_EQ(stopped.number, kErrorDiskFull);
        EXPECT_EQ(files.report, whole.stored.substr(0, failAt));
      }
    }
  }
}

TEST(ChannelTest, LargestReportTakesFewWriteRequests) {
  MemoryFiles files;
  files.model = generatedModel(8, 25, 0);
  EXPECT_EQ(bufferedRun(files, kBufferSizes[0]), Stopped{});
  EXPECT_EQ(files.report, runModelBytes(files.model).report);
  // 102,610 fields, 8192 to a buffer.
  EXPECT_EQ(files.writes, 13);
}

}  // namespace
}  // namespace voran::testing
