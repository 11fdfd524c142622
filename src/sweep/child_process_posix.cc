#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "sweep/child_process.h"

extern char** environ;

namespace voran {

std::string findProgram(std::string_view name, const char* searchPath) {
  std::string_view dirs = searchPath != nullptr ? searchPath : kDefaultSearchPath;
  for (;;) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    // Only absolute entries: an empty or relative one would run whatever the
    // current folder holds under that name.
    if (!dir.empty() && dir.front() == '/') {
      std::string candidate(dir);
      if (candidate.back() != '/') candidate += '/';
      candidate += name;
      struct stat info {};
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) return "";
    dirs.remove_prefix(colon + 1);
  }
}

namespace {

using Clock = std::chrono::steady_clock;

void closeBoth(int fds[2]) {
  close(fds[0]);
  close(fds[1]);
}

}  // namespace

ChildResult runChild(const std::string& program, const char* name, std::string_view input,
                     const ChildLimits& limits) {
  ChildResult result;
  // A program that cannot be started is told here, before the spawn: where
  // the spawn itself runs in a child of its own (some systems, emulators)
  // its failure would only show as an exit status.
  if (access(program.c_str(), X_OK) != 0) {
    result.startError = errno;
    return result;
  }
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0) {
    result.startError = errno;
    return result;
  }
  if (pipe2(out, O_CLOEXEC) != 0) {
    result.startError = errno;
    closeBoth(in);
    return result;
  }
  // Only this side's end of the input never blocks: a write takes what the
  // pipe has room for, and the loop goes back to reading the output.
  if (fcntl(in[1], F_SETFL, O_NONBLOCK) != 0) {
    result.startError = errno;
    closeBoth(in);
    closeBoth(out);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::string argv0 = name;
  char* argv[] = {argv0.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (spawned != 0) {
    result.startError = spawned;
    close(in[1]);
    close(out[0]);
    return result;
  }
  // The input goes in while the output comes out, so that neither pipe fills
  // up and stops the other side.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.seconds);
  std::size_t written = 0;
  bool inputOpen = true;
  bool stopped = false;
  char buffer[65536];
  if (input.empty()) {
    close(in[1]);
    inputOpen = false;
  }
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      result.outcome = ChildOutcome::kTimedOut;
      stopped = true;
      break;
    }
    pollfd fds[2] = {{out[0], POLLIN, 0}, {inputOpen ? in[1] : -1, POLLOUT, 0}};
    const int ready = poll(fds, 2, static_cast<int>(left < 1000 ? left : 1000));
    if (ready < 0) {
      if (errno == EINTR) continue;
      result.outcome = ChildOutcome::kKilled;
      stopped = true;
      break;
    }
    if (inputOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A child that closed its input has read all it wants.
      if (n < 0 && errno != EINTR && errno != EAGAIN) written = input.size();
      if (written == input.size()) {
        close(in[1]);
        inputOpen = false;
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (result.output.size() + static_cast<std::size_t>(n) > limits.outputBytes) {
        result.outcome = ChildOutcome::kOutputTooLarge;
        stopped = true;
        break;
      }
      result.output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (inputOpen) close(in[1]);
  close(out[0]);
  // A child that closed its output may still run on: it gets the rest of
  // its time to end.
  int status = 0;
  while (!stopped) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) break;
    if (Clock::now() >= deadline) {
      result.outcome = ChildOutcome::kTimedOut;
      stopped = true;
      break;
    }
    usleep(10000);
  }
  if (stopped) {
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGPIPE, &previous, nullptr);
  if (stopped) {
    result.output.clear();
    return result;
  }
  if (WIFEXITED(status)) {
    result.outcome = ChildOutcome::kExited;
    result.exitStatus = WEXITSTATUS(status);
  } else {
    result.outcome = ChildOutcome::kKilled;
  }
  return result;
}

}  // namespace voran
