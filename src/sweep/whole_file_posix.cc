#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "driver/write_all.h"
#include "sweep/whole_file.h"

namespace voran {

namespace {

// The temporary file an interrupt must remove. A signal handler can reach
// nothing else; it is set only while one file is being written, and the
// tool writes one picture at a time.
constexpr std::size_t kMaxPath = 4096;
char pendingPath[kMaxPath];
std::atomic<bool> pending{false};

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removePendingAndDie(int signal) {
  if (pending.load()) unlink(pendingPath);
  // The default action, so that the caller sees the tool ended by the signal.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

struct InterruptGuard {
  struct sigaction previous[std::size(kInterrupts)] = {};

  explicit InterruptGuard(const std::string& temp) {
    std::memcpy(pendingPath, temp.c_str(), temp.size() + 1);
    pending.store(true);
    struct sigaction handler {};
    handler.sa_handler = removePendingAndDie;
    sigemptyset(&handler.sa_mask);
    for (std::size_t k = 0; k < std::size(kInterrupts); ++k) {
      sigaction(kInterrupts[k], &handler, &previous[k]);
    }
  }
  ~InterruptGuard() {
    for (std::size_t k = 0; k < std::size(kInterrupts); ++k) {
      sigaction(kInterrupts[k], &previous[k], nullptr);
    }
    pending.store(false);
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Renames without replacing anything; a file system without that kind of
// rename gets a hard link and the removal of the old name, which refuses an
// existing file all the same.
bool renamedIfAbsent(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

std::string reason(int error) { return std::strerror(error); }

}  // namespace

bool pathExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

std::string writeWholeFile(const std::string& path, std::string_view bytes, bool replace) {
  const std::string folder = folderOf(path);
  std::string base = path.substr(path.rfind('/') + 1);
  if (base.empty()) return "cannot write " + path + ": " + reason(EISDIR);
  // A hidden name beside the file; the process number and a counter make it
  // one no other writer uses, and O_EXCL makes sure of it.
  int fd = -1;
  std::string temp;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = (folder == "/" ? "" : folder) + "/." + base + "." + std::to_string(getpid()) + "." +
           std::to_string(attempt) + ".tmp";
    if (temp.size() >= kMaxPath) return "cannot write " + path + ": " + reason(ENAMETOOLONG);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) return "cannot create " + path + ": " + reason(errno);
  }
  if (fd < 0) return "cannot create " + path + ": " + reason(EEXIST);
  std::string failure;
  {
    // From here on an interrupt removes the temporary file.
    const InterruptGuard guard(temp);
    const bool written = writeAll(fd, bytes);
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
      failure = "cannot write " + path + ": " + reason(written ? errno : writeError);
    } else if (replace) {
      if (rename(temp.c_str(), path.c_str()) != 0) {
        failure = "cannot write " + path + ": " + reason(errno);
      }
    } else if (!renamedIfAbsent(temp, path)) {
      failure = errno == EEXIST ? path + " exists already (--force replaces it)"
                                : "cannot write " + path + ": " + reason(errno);
    }
    if (!failure.empty()) unlink(temp.c_str());
  }
  return failure;
}

}  // namespace voran
