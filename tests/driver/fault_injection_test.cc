// Every system call that a run makes on its files, made to fail in turn.
// A fault-free run is recorded first: each call, the file it is on and where
// in that file it falls. Then, for every call k and every kind of failure of
// the error table, the same run is made again on real files with call k
// failing, and must stop with the table's number at that call's statement
// and leave a report that holds exactly what was written before the call (or
// the earlier report untouched, when the run stopped while opening its
// report). An interrupted call is made again, so EINTR gives a normal end.
//
// The statement each call belongs to is derived here from the two file
// layouts alone: which line of the model file a block begins in, and which
// field of the report a byte belongs to. The report is written through a
// buffer, in few write requests that each hold many fields; what a failed
// one must leave is what writing every field by a write of its own leaves
// on a device that fails at the same byte (support/reference_report.h), and
// the walk is made with the usual buffer and with one so small that the
// report is written out many times.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/run.h"
#include "runtime/errno_values.h"
#include "runtime/error_location.h"
#include "support/model_fixture.h"
#include "support/process.h"
#include "support/reference_report.h"

namespace voran::testing {
namespace {

enum class Call { kOpen, kRead, kWrite, kFsync, kLock, kFtruncate, kFstat, kClose };

const char* callName(Call call) {
  static const char* const kNames[] = {"open", "read",      "write", "fsync",
                                       "lock", "ftruncate", "fstat", "close"};
  return kNames[static_cast<int>(call)];
}

struct CallRecord {
  Call call;
  bool onReport = false;        // else on the model file
  bool modelWasOpened = false;  // made after the model file was opened
  std::uint64_t offset = 0;     // bytes written to the report / read from the model before it
  std::size_t size = 0;         // bytes asked for by a write
};

// The calls of one run, each recorded and passed on to the real call but
// the one at `failAt`, which fails with `failErrno` (0: a write that stores
// half its bytes, on a disk that is full from then on: every later write of
// the report fails with ENOSPC).
struct Injector {
  std::vector<CallRecord> calls;
  long failAt = -1;
  int failErrno = 0;
  int reportFd = -1;
  int modelFd = -1;
  std::uint64_t written = 0;
  std::uint64_t readBytes = 0;
  bool diskFull = false;

  // Records the call; true when it is the one to fail.
  bool record(Call call, int fd, std::size_t size = 0, bool onReport = false) {
    CallRecord entry{call, onReport || (fd >= 0 && fd == reportFd), modelFd >= 0, 0, size};
    if (call == Call::kWrite) entry.offset = written;
    if (call == Call::kRead) entry.offset = readBytes;
    calls.push_back(entry);
    return static_cast<long>(calls.size()) - 1 == failAt;
  }
  static Injector& of(void* context) { return *static_cast<Injector*>(context); }

  // The real calls are the system's own form, the ones every run makes.
  static const FileCalls& real() { return kSystemFileCalls; }

  static int open(void* context, const char* path, FileAccess access) {
    Injector& self = of(context);
    const bool report = std::strcmp(path, "VROut.txt") == 0;
    if (self.record(Call::kOpen, -1, 0, report)) return self.failure(self.failErrno);
    const int fd = self.passed(real().open(nullptr, path, access));
    (report ? self.reportFd : self.modelFd) = fd;
    return fd;
  }
  static std::int64_t read(void* context, int fd, void* buffer, std::size_t count) {
    Injector& self = of(context);
    if (self.record(Call::kRead, fd)) return self.failure(self.failErrno);
    const std::int64_t got = self.passed(real().read(nullptr, fd, buffer, count));
    if (got > 0) self.readBytes += static_cast<std::uint64_t>(got);
    return got;
  }
  static std::int64_t write(void* context, int fd, const void* buffer, std::size_t count) {
    Injector& self = of(context);
    std::size_t stored = count;
    if (self.record(Call::kWrite, fd, count)) {
      if (self.failErrno != 0) return self.failure(self.failErrno);
      stored = count / 2;
      self.diskFull = true;
    } else if (self.diskFull && fd == self.reportFd) {
      return self.failure(ENOSPC);
    }
    const std::int64_t done = self.passed(real().write(nullptr, fd, buffer, stored));
    if (done > 0) self.written += static_cast<std::uint64_t>(done);
    return done;
  }
  static int fsync(void* context, int fd) {
    Injector& self = of(context);
    return self.record(Call::kFsync, fd) ? self.failure(self.failErrno)
                                         : self.passed(real().flush(nullptr, fd));
  }
  static int lock(void* context, int fd) {
    Injector& self = of(context);
    return self.record(Call::kLock, fd) ? self.failure(self.failErrno)
                                        : self.passed(real().lock(nullptr, fd));
  }
  static int cut(void* context, int fd, std::uint64_t length) {
    Injector& self = of(context);
    return self.record(Call::kFtruncate, fd) ? self.failure(self.failErrno)
                                             : self.passed(real().cut(nullptr, fd, length));
  }
  static int facts(void* context, int fd, FileFacts* facts) {
    Injector& self = of(context);
    return self.record(Call::kFstat, fd) ? self.failure(self.failErrno)
                                         : self.passed(real().facts(nullptr, fd, facts));
  }
  // A failed close has released the descriptor all the same.
  static int close(void* context, int fd) {
    Injector& self = of(context);
    const bool fails = self.record(Call::kClose, fd);
    const int result = self.passed(real().close(nullptr, fd));
    return fails ? self.failure(self.failErrno) : result;
  }
  int failure(int errnoValue) {
    errno = errnoValue;
    injected = true;
    return -1;
  }
  // The result of a real call: a failure of it is the system's to number.
  template <typename Result>
  Result passed(Result result) {
    if (result < 0) injected = false;
    return result;
  }
  static int failureNumber(void* context, FileOperation operation) {
    return of(context).injected ? errnoFailure(context, operation)
                                : real().failure(nullptr, operation);
  }
  bool injected = false;  // the last failure was injected, by its errno

  FileCalls fileCalls() {
    return FileCalls{this, open, read, write, fsync, lock, cut, facts, close, failureNumber};
  }
};

// The statement that reads line `line` (from 0) of a model file of N partial
// states with one number and its comment on each line.
int statementOfModelLine(std::size_t line, std::size_t n) {
  if (line == 0) return errorLocation(Stmt::kReadTitle);
  if (line <= 6) return errorLocation(Stmt::kReadReportMode) + static_cast<int>(line) - 1;
  line -= 7;
  if (line < n) return errorLocation(Stmt::kReadVolume);
  if (line < 2 * n) return errorLocation(Stmt::kReadEntryCost);
  return errorLocation(Stmt::kReadViaCost);
}

// The statement that reads the block of the model file that a read at
// `offset` fills: the one that reads the line where the block begins.
int statementOfModelRead(const std::string& model, std::uint64_t offset, std::size_t n) {
  constexpr std::uint64_t kBlock = 128;  // the model file is read in blocks of 128 bytes
  const std::size_t block = static_cast<std::size_t>(offset / kBlock * kBlock);
  if (block == 0) return errorLocation(Stmt::kOpenModel);
  std::size_t line = 0;
  for (std::size_t i = 0; i < block; ++i) line += model[i] == '\n' ? 1 : 0;
  return statementOfModelLine(line, n);
}

// The statement that writes the report byte at `offset`: the banner, the
// results heading, a period's block heading (with the empty line before it)
// or one of the four parts of a row (state and value in columns 0 to 14,
// next state, DEC and CVIA to column 34, the entered partial states, and the
// line end).
int statementOfReportWrite(const std::string& report, std::uint64_t offset) {
  if (offset < kReportBanner.size()) return errorLocation(Stmt::kBannerLine);
  const std::size_t headingEnd = report.find("\r\n", kReportBanner.size() + 2) + 2;
  if (offset < headingEnd) return errorLocation(Stmt::kResultsHeading);
  const std::size_t start = report.rfind("\r\n", offset - 1) + 2;
  const std::size_t end = report.find("\r\n", start);
  const std::string line = report.substr(start, end - start);
  if (line.empty() || line.rfind(" t =", 0) == 0 || line.rfind(" i(t)", 0) == 0 ||
      line.rfind(" ---", 0) == 0) {
    return errorLocation(Stmt::kBlockHeading);
  }
  const std::size_t column = offset - start;
  if (column < 15) return errorLocation(Stmt::kWriteStateAndValue);
  if (column < 35) return errorLocation(Stmt::kWriteDecision);
  if (column >= line.size()) return errorLocation(Stmt::kEndRow);
  return errorLocation(Stmt::kWriteBits);
}

// The error table's number for a failure of `errnoValue` in a call of the
// run: whether it opens the model file matters for ENOENT, whether it writes
// or closes the report for ENOSPC.
int expectedNumber(int errnoValue, const CallRecord& call) {
  const bool opensModel = call.call == Call::kOpen && !call.onReport;
  const bool writesOrCloses = call.call == Call::kWrite || call.call == Call::kClose ||
                              call.call == Call::kFsync || call.modelWasOpened;
  switch (errnoValue) {
    case 0:  // a write that stores fewer bytes than given
      return 61;
    case ENOENT:
      return opensModel ? 53 : 76;
    case ENOSPC:
      return writesOrCloses && call.call != Call::kRead ? 61 : 75;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return 76;
    case EMFILE:
    case ENFILE:
      return 67;
    case EROFS:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case ENOLCK:
      return 70;
    case ENOMEDIUM:
      return 71;
    case EIO:
    case EMEDIUMTYPE:
      return 72;
    case ENXIO:
    case ENODEV:
    case EPIPE:
      return 68;
    case ENOMEM:
      return 7;
    case EFAULT:
      return 242;
    case EBADF:
    case EINVAL:
      return 51;
    case EFBIG:
    case EDQUOT:
      return 61;
    default:  // EACCES, EPERM, EISDIR and every kind not listed
      return 75;
  }
}

// Every kind of failure of the error table, a few that it does not list, and
// EINTR, which is no failure.
const int kErrnoClasses[] = {ENOENT, ENOTDIR, ELOOP, EACCES,    EPERM,  EISDIR,  EMFILE,
                             ENFILE, EROFS,   EBUSY, EAGAIN,    ENOLCK, EIO,     EMEDIUMTYPE,
                             ENXIO,  ENODEV,  EPIPE, ENOMEDIUM, ENOMEM, EFAULT,  EBADF,
                             EINVAL, ENOSPC,  EFBIG, EDQUOT,    EXDEV,  ENOTSUP, EINTR};

const std::string kEarlierReport = "an earlier report\r\n";

struct Walked {
  int runs = 0;
  int calls = 0;
  int writes = 0;  // of the report, in the fault-free run
  std::size_t reportBytes = 0;
};

struct ReportBuffer {
  const char* name;
  std::size_t bytes;  // 0: the usual one
  std::size_t fields;
};

// Thousands of runs, each flushing its report: on a memory file system where
// there is one, so that the flushes cost nothing.
std::string fastScratchBase() {
#ifndef _WIN32
  if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
#endif
  for (const char* name : {"TMPDIR", "TEMP"}) {
    if (const char* base = std::getenv(name)) return base;
  }
  return "/tmp";
}

Walked walkEveryCall(const std::string& model, std::size_t n, const ReportBuffer& buffer) {
  SCOPED_TRACE(buffer.name);
  ScratchDir dir(fastScratchBase());
  const InDirectory inside(dir.path);
  writeFile("VRIN.txt", model);
  auto run = [&buffer](Injector& injector) {
    writeFile("VROut.txt", kEarlierReport);
    const FileCalls calls = injector.fileCalls();
    const auto state = std::make_unique<Model>();
    return runInCurrentDirectory(*state, DirectoryRunOptions{.console = false,
                                                             .fileCalls = &calls,
                                                             .reportBufferBytes = buffer.bytes,
                                                             .reportBufferFields = buffer.fields});
  };
  ReferenceRun reference(model);

  Injector clean;
  const RunOutcome normal = run(clean);
  EXPECT_EQ(normal.exitStatus, 0);
  const std::string full = readFile("VROut.txt");
  EXPECT_EQ(full.rfind(kReportBanner, 0), 0u);

  Walked walked;
  walked.calls = static_cast<int>(clean.calls.size());
  for (const CallRecord& call : clean.calls) walked.writes += call.call == Call::kWrite ? 1 : 0;
  walked.reportBytes = full.size();
  for (long k = 0; k < static_cast<long>(clean.calls.size()); ++k) {
    const CallRecord& call = clean.calls[static_cast<std::size_t>(k)];
    std::vector<int> errnos(std::begin(kErrnoClasses), std::end(kErrnoClasses));
    if (call.call == Call::kWrite) errnos.push_back(0);
    for (const int errnoValue : errnos) {
      SCOPED_TRACE("call " + std::to_string(k) + " (" + callName(call.call) + " on the " +
                   (call.onReport ? "report" : "model file") + ", offset " +
                   std::to_string(call.offset) + ") failing with " +
                   (errnoValue == 0 ? "a short write" : std::strerror(errnoValue)));
      Injector injector;
      injector.failAt = k;
      injector.failErrno = errnoValue;
      const RunOutcome outcome = run(injector);
      ++walked.runs;
      const std::string report = readFile("VROut.txt");
      if (readFile("VRIN.txt") != model) {
        ADD_FAILURE() << "the model file was changed";
        return walked;
      }
      if (errnoValue == EINTR) {
        EXPECT_EQ(outcome.exitStatus, 0);
        EXPECT_EQ(report, full);
        continue;
      }
      const int number = expectedNumber(errnoValue, call);
      EXPECT_EQ(outcome.exitStatus, number);
      EXPECT_EQ(outcome.errorNumber, number);

      int location = 0;
      std::string left;
      if (call.onReport && !call.modelWasOpened) {
        location = errorLocation(Stmt::kOpenReport);
        left = kEarlierReport;  // the report was never cut
      } else if (!call.onReport && call.call == Call::kOpen) {
        location = errorLocation(Stmt::kOpenModel);
      } else if (call.call == Call::kRead) {
        location = statementOfModelRead(model, call.offset, n);
      } else if (call.call == Call::kWrite) {
        // The byte at which the disk failed, and what one write per field
        // leaves on a disk that fails there.
        const std::uint64_t failAt = call.offset + (errnoValue == 0 ? call.size / 2 : 0);
        ReferenceDevice device{failAt, errnoValue == 0 ? ENOSPC : errnoValue, {}, {}};
        const Stopped expected = referenceRunOn(reference, device);
        location = statementOfReportWrite(full, failAt);
        EXPECT_EQ(expected, (Stopped{number, number < kFirstInternalError ? location : 0}));
        left = device.stored;
        EXPECT_EQ(left, full.substr(0, failAt));
      } else {
        location = errorLocation(call.onReport ? Stmt::kCloseReport : Stmt::kCloseModel);
        left = full;
      }
      EXPECT_EQ(outcome.errorLocation, number < kFirstInternalError ? location : 0);
      EXPECT_EQ(report, left);
    }
  }
  return walked;
}

// The whole report in one write; or one for every 100 bytes at most.
void expectWrites(const Walked& walked, const ReportBuffer& buffer) {
  if (buffer.bytes == 0) {
    EXPECT_EQ(walked.writes, 1);
  } else {
    EXPECT_GE(static_cast<std::size_t>(walked.writes),
              (walked.reportBytes + buffer.bytes - 1) / buffer.bytes);
  }
}

const ReportBuffer kUsualBuffer = {"the usual report buffer", 0, 0};
const ReportBuffer kSmallBuffer = {"a report buffer of 100 bytes and 20 fields", 100, 20};

TEST(FaultInjectionTest, EveryCallOfTheExampleRunFailsWithItsNumber) {
  for (const ReportBuffer& buffer : {kUsualBuffer, kSmallBuffer}) {
    const Walked walked = walkEveryCall(crlfLines(exampleModelLines()), 2, buffer);
    std::printf("%s: %d calls, %d of them writes, %d runs\n", buffer.name, walked.calls,
                walked.writes, walked.runs);
    expectWrites(walked, buffer);
  }
}

TEST(FaultInjectionTest, EveryCallOfAnEveryStateRunFailsWithItsNumber) {
  for (const ReportBuffer& buffer : {kUsualBuffer, kSmallBuffer}) {
    const Walked walked = walkEveryCall(generatedModel(3, 2, 0), 3, buffer);
    std::printf("%s: %d calls, %d of them writes, %d runs\n", buffer.name, walked.calls,
                walked.writes, walked.runs);
    expectWrites(walked, buffer);
  }
}

TEST(FaultInjectionTest, ReportLockedByAnotherRunInTheSameProcessStopsWith70) {
  // The lock belongs to the open file, not to the process: a run in a
  // process that holds the report open and locked elsewhere is kept out.
  ScratchDir dir;
  const InDirectory inside(dir.path);
  writeFile("VRIN.txt", crlfLines(exampleModelLines()));
  writeFile("VROut.txt", kEarlierReport);
  const FileCalls& system = kSystemFileCalls;
  const int held = system.open(nullptr, "VROut.txt", FileAccess::kWrite);
  ASSERT_GE(held, 0);
  ASSERT_EQ(system.lock(nullptr, held), 0);
  const auto model = std::make_unique<Model>();
  const RunOutcome outcome = runInCurrentDirectory(*model, DirectoryRunOptions{.console = false});
  EXPECT_EQ(outcome.exitStatus, 70);
  EXPECT_EQ(outcome.errorLocation, errorLocation(Stmt::kOpenReport));
  EXPECT_EQ(system.close(nullptr, held), 0);
  EXPECT_EQ(readFile("VROut.txt"), kEarlierReport);
}

}  // namespace
}  // namespace voran::testing
