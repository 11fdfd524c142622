// Real faults around a whole run of the real program, made on this machine
// as a careful user would make them: a report locked by another run, a pipe
// whose reader stops early, a file-size limit, a full tmpfs, a device that
// fails the write-back, a memory limit, and closed standard descriptors.
// Each must give a normal end or the numbered error (or "Program too big"),
// never a signal death and never a report that is not a prefix of the run's
// own full report. Where the machine does not allow a fault to be made (no
// root, no tmpfs or loop device), the test skips and says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/model_fixture.h"
#include "support/process.h"

namespace voran::testing {
namespace {

std::string exampleModel() { return crlfLines(exampleModelLines()); }

// The report of a run of `model` in a directory of its own.
std::string fullReport(const std::string& model) {
  ScratchDir dir;
  writeFile(dir.file("VRIN.txt"), model);
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 0);
  return readFile(dir.file("VROut.txt"));
}

bool isPrefix(const std::string& part, const std::string& whole) {
  return whole.compare(0, part.size(), part) == 0 && part.size() <= whole.size();
}

// The console message of an error stop at a report statement (6xx).
bool stoppedInTheReport(const ProcessResult& run, int number) {
  return run.standardError.rfind("\nError " + std::to_string(number) + " at pgm-ctr: 6", 0) == 0;
}

// Everything a FIFO holds now, without waiting for more.
std::string drain(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

TEST(SystemFaultsTest, ReportOnAPipeWhoseReaderStopsEarlyStopsWith68) {
  // The largest report is far beyond what a pipe holds, so the run is still
  // writing when the reader goes.
  const std::string model = generatedModel(8, 25, 0);
  const std::string full = fullReport(model);
  ScratchDir dir;
  writeFile(dir.file("VRIN.txt"), model);
  ASSERT_EQ(mkfifo(dir.file("VROut.txt").c_str(), 0600), 0);
  const int reader = open(dir.file("VROut.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string received;
  ProcessOptions options;
  options.whileRunning = [&] {
    // Read until the run has written something, then stop reading.
    pollfd ready{reader, POLLIN, 0};
    for (int tries = 0; tries < 5000 && received.empty(); ++tries) {
      if (poll(&ready, 1, 1) > 0) {
        char buffer[1000];
        const ssize_t got = read(reader, buffer, sizeof buffer);
        if (got > 0) received.assign(buffer, static_cast<std::size_t>(got));
      }
    }
    close(reader);
  };
  const ProcessResult run = runVoran(dir.path, options);
  EXPECT_EQ(run.signal, 0) << "ended by a signal";
  EXPECT_EQ(run.exitStatus, 68);
  EXPECT_TRUE(stoppedInTheReport(run, 68)) << run.standardError;
  EXPECT_FALSE(received.empty());
  EXPECT_TRUE(isPrefix(received, full));
}

TEST(SystemFaultsTest, FileSizeLimitStopsWith61AtTheLimit) {
  const std::string full = fullReport(exampleModel());
  const struct {
    const char* name;
    std::size_t limit;
  } cases[] = {
      // The next write starts at the limit: EFBIG (and, unless ignored,
      // SIGXFSZ).
      {"a write that starts at the limit", kReportBanner.size()},
      // The next write crosses it: stored in part.
      {"a write that crosses the limit", kReportBanner.size() + 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    writeFile(dir.file("VRIN.txt"), exampleModel());
    ProcessOptions options;
    options.limits = {{RLIMIT_FSIZE, c.limit}};
    const ProcessResult run = runVoran(dir.path, options);
    EXPECT_EQ(run.signal, 0) << "ended by a signal";
    EXPECT_EQ(run.exitStatus, 61);
    EXPECT_EQ(run.standardError, "\nError 61 at pgm-ctr: 602");
    EXPECT_EQ(readFile(dir.file("VROut.txt")), full.substr(0, c.limit));
  }
}

// A file system mounted on a fresh directory for one test, unmounted after.
struct Mount {
  std::string path;
  std::string failure;  // why it could not be mounted, empty when mounted
  bool mounted = false;

  Mount(const std::string& where, const char* type, const std::string& source,
        const std::string& data)
      : path(where) {
    mkdir(path.c_str(), 0755);
    if (geteuid() != 0) {
      failure = "mounting needs root";
    } else if (mount(source.c_str(), path.c_str(), type, 0, data.c_str()) != 0) {
      failure = std::string("mount -t ") + type + " fails here: " + std::strerror(errno);
    } else {
      mounted = true;
    }
  }
  ~Mount() {
    if (mounted) umount2(path.c_str(), MNT_DETACH);
  }
};

TEST(SystemFaultsTest, ReportOnAFullTmpfsStopsWith61AndKeepsAPrefix) {
  // Two pages: one for the model file, one for the report, which fills it.
  ScratchDir dir;
  const Mount disk(dir.file("disk"), "tmpfs", "tmpfs", "size=8k,mode=0755");
  if (!disk.mounted) GTEST_SKIP() << disk.failure;
  const std::string model = generatedModel(8, 25, 0);
  const std::string full = fullReport(model);
  writeFile(disk.path + "/VRIN.txt", model);
  const ProcessResult run = runVoran(disk.path);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitStatus, 61);
  EXPECT_TRUE(stoppedInTheReport(run, 61)) << run.standardError;
  const std::string report = readFile(disk.path + "/VROut.txt");
  EXPECT_EQ(report.size(), 4096u);
  EXPECT_TRUE(isPrefix(report, full));
}

// A shell command's output, or empty with `ok` false when it fails.
std::string shell(const std::string& command, bool& ok) {
  ProcessOptions options;
  options.arguments = {"-c", command};
  options.timeoutSeconds = 30;
  const ProcessResult run = runProgram("/bin/sh", "/", options);
  ok = run.exitStatus == 0;
  return ok ? run.standardOutput : run.standardError;
}

TEST(SystemFaultsTest, WriteBackErrorOfTheReportStopsWith72AtTheClose) {
  // An ext2 file system on a loop device that is shrunk under it: the writes
  // land in the page cache and succeed, and only the flush before the close
  // finds that the blocks cannot be written.
  if (geteuid() != 0) GTEST_SKIP() << "a loop device needs root";
  ScratchDir dir;
  const std::string image = dir.file("image");
  bool ok = false;
  const std::string device = shell(
      "command -v mkfs.ext2 >/dev/null && command -v losetup >/dev/null"
      " && truncate -s 8M '" +
          image + "' && mkfs.ext2 -q -F '" + image + "' && losetup -f --show '" + image + "'",
      ok);
  if (!ok) GTEST_SKIP() << "no loop device with ext2 here: " << device;
  const std::string loop = device.substr(0, device.find('\n'));
  struct Detach {
    std::string loop;
    ~Detach() {
      bool ignored;
      shell("losetup -d '" + loop + "'", ignored);
    }
  } detach{loop};
  std::string failure;
  {
    const Mount disk(dir.file("disk"), "ext2", loop, "");
    if (!disk.mounted) GTEST_SKIP() << disk.failure;
    // The model file and 4 MiB of other data come first, so that the report
    // lies beyond the first MiB, which is all the device keeps.
    writeFile(disk.path + "/VRIN.txt", exampleModel());
    writeFile(disk.path + "/filler", std::string(4 << 20, 'f'));
    const std::string shrink = shell("sync -f '" + disk.path + "/VRIN.txt' && truncate -s 1M '" +
                                         image + "' && losetup -c '" + loop + "'",
                                     ok);
    if (!ok) GTEST_SKIP() << "the loop device cannot be shrunk here: " << shrink;
    const ProcessResult run = runVoran(disk.path);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, 72);
    EXPECT_EQ(run.standardError, "\nError 72 at pgm-ctr: 110");
  }
}

TEST(SystemFaultsTest, MemoryLimitGivesProgramTooBigNeverASignal) {
  if (sanitized())
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space";  // ASan, TSan
  if (runsUnderEmulator()) {
    GTEST_SKIP() << "under an emulator the limit would be the emulator's address space";
  }
  // From the smallest limit under which the process can be set up at all
  // (the program answers --version: below it the kernel, the dynamic loader
  // or the C library's start-up gives up before the program's first
  // statement) up to the first at which a run goes to its end. Between the
  // two, each run either never starts (the dynamic loader says so), or says
  // "Program too big", or stops with a numbered error.
  rlim_t lowest = 256;
  for (;; lowest += 16) {
    ASSERT_LE(lowest, rlim_t{65536}) << "voran --version fails under every limit";
    ScratchDir dir;
    ProcessOptions options;
    options.arguments = {"--version"};
    options.limits = {{RLIMIT_AS, lowest * 1024}};
    const ProcessResult run = runVoran(dir.path, options);
    if (run.signal == 0 && run.exitStatus == 0) break;
  }
  std::printf("the process is set up from %d KiB on\n", static_cast<int>(lowest));
  std::vector<std::string> longTitle = exampleModelLines();
  longTitle[0] = std::string(32750, 'T');
  const struct {
    const char* name;
    std::string model;
  } cases[] = {{"the example", exampleModel()}, {"a title of 32,750 bytes", crlfLines(longTitle)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string full = fullReport(c.model);
    int tooBig = 0;
    int notLoaded = 0;
    bool ended = false;
    for (rlim_t kib = lowest; kib <= 65536 && !ended; kib += 16) {
      ScratchDir dir;
      writeFile(dir.file("VRIN.txt"), c.model);
      ProcessOptions options;
      options.limits = {{RLIMIT_AS, kib * 1024}};
      const ProcessResult run = runVoran(dir.path, options);
      SCOPED_TRACE(std::to_string(kib) + " KiB: exit " + std::to_string(run.exitStatus) +
                   ", stdout \"" + run.standardOutput + "\", stderr \"" +
                   run.standardError.substr(0, 80) + "\"");
      ASSERT_EQ(run.signal, 0) << "ended by a signal";
      // The dynamic loader's own failure ("error while loading shared
      // libraries", or "out of memory" while it relocates): 127, which no run
      // of voran exits with.
      if (run.exitStatus == 127 && run.standardOutput.empty() &&
          run.standardError.find("\nError") == std::string::npos) {
        ++notLoaded;
        EXPECT_EQ(tooBig, 0) << "the loader failed after the program had run";
      } else if (run.exitStatus == 7 && run.standardOutput == "Program too big") {
        ++tooBig;
        EXPECT_EQ(run.standardError, "");
      } else if (run.exitStatus == 0) {
        ended = true;
        EXPECT_EQ(readFile(dir.file("VROut.txt")), full);
      } else {
        ASSERT_EQ(run.standardError.rfind("\nError " + std::to_string(run.exitStatus), 0), 0u);
        EXPECT_TRUE(isPrefix(readFile(dir.file("VROut.txt")), full));
      }
    }
    EXPECT_TRUE(ended);
    EXPECT_GT(tooBig, 0);
    std::printf("%s: %d limits where the program is not loaded, %d with \"Program too big\"\n",
                c.name, notLoaded, tooBig);
  }
}

TEST(SystemFaultsTest, ClosedStandardDescriptorsAreNotTakenByTheReport) {
  // The report on a FIFO: whatever reaches descriptor 2 when the report
  // holds that number would reach the reader.
  const struct {
    const char* name;
    std::vector<int> closed;
    bool withModel;
    int exitStatus;
  } cases[] = {
      {"standard error closed, no model file", {2}, false, 53},
      {"all three closed, no model file", {0, 1, 2}, false, 53},
      {"all three closed, a whole run", {0, 1, 2}, true, 0},
  };
  const std::string full = fullReport(exampleModel());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.withModel) writeFile(dir.file("VRIN.txt"), exampleModel());
    ASSERT_EQ(mkfifo(dir.file("VROut.txt").c_str(), 0600), 0);
    const int reader = open(dir.file("VROut.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ProcessOptions options;
    options.closedDescriptors = c.closed;
    const ProcessResult run = runVoran(dir.path, options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    // A report on a FIFO is not flushed to storage; that is no failure.
    EXPECT_EQ(drain(reader), c.withModel ? full : "");
    close(reader);
  }
}

}  // namespace
}  // namespace voran::testing
