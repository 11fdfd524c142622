#include "runtime/channel.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/file_names.h"
#include "runtime/os_error.h"

namespace voran {

namespace {

Channel& channelToOpen(ChannelTable& channels, int channel, std::string_view name, Stmt at) {
  if (name.empty() || name.find_first_of("*?") != std::string_view::npos) {
    raiseError(kErrorBadFileName, at);
  }
  if (channel < 1 || channel > kMaxChannel) raiseError(kErrorBadFileNumber, at);
  Channel& entry = channels.entries[channel];
  if (entry.mode != ChannelMode::kClosed) raiseError(kErrorFileAlreadyOpen, at);
  return entry;
}

Channel& openChannel(ChannelTable& channels, int channel, Stmt at) {
  if (channel < 1 || channel > kMaxChannel) raiseError(kErrorBadFileNumber, at);
  Channel& entry = channels.entries[channel];
  if (entry.mode == ChannelMode::kClosed) raiseError(kErrorBadFileNumber, at);
  return entry;
}

// A call that a signal interrupted before it did anything is made again.
template <typename Call>
auto retried(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Gives a descriptor back without closing the channel the way a run does:
// the file keeps its length. Its failure is not a failure of the run.
void releaseFd(const FileCalls& calls, int fd) {
  if (fd >= 0) calls.close(calls.context, fd);
}

void releaseEntry(Channel& entry) {
  if (entry.mode == ChannelMode::kInput && entry.input.calls != nullptr) {
    releaseFd(*entry.input.calls, entry.input.fd);
  } else if (entry.mode == ChannelMode::kOutput && entry.output.calls != nullptr) {
    releaseFd(*entry.output.calls, entry.output.fd);
  }
  entry = Channel{};
}

// A flush that a device or pipe does not support (a terminal, /dev/null, a
// FIFO) is no failure: such a file has no stable storage to reach.
bool flushUnsupported(int errnoValue) {
  return errnoValue == EINVAL || errnoValue == ENOTSUP || errnoValue == EOPNOTSUPP ||
         errnoValue == EROFS;
}

// Closing a descriptor that a signal interrupted has released it all the
// same; it is never closed again (the number may be another file's by then).
int closeFd(const FileCalls& calls, int fd) {
  if (calls.close(calls.context, fd) != 0 && errno != EINTR) {
    return errorNumberForErrno(errno, FileOperation::kClose);
  }
  return 0;
}

// Closes one channel; returns 0 or the error number of the first failure.
// An output file is cut at its write position and flushed before it is
// closed, so that a failure of the write-back is seen here and not lost.
int closeEntry(Channel& entry) {
  int failure = 0;
  if (entry.mode == ChannelMode::kOutput && entry.output.calls != nullptr) {
    const OutputChannel& out = entry.output;
    const FileCalls& calls = *out.calls;
    auto fail = [&failure](int errnoValue) {
      if (failure == 0) failure = errorNumberForErrno(errnoValue, FileOperation::kClose);
    };
    // Only a regular file has a length to set; a device or pipe keeps what
    // it was given.
    if (out.regular) {
      struct stat info;
      if (retried([&] { return calls.fstat(calls.context, out.fd, &info); }) != 0) {
        fail(errno);
      } else if (static_cast<std::uint64_t>(info.st_size) != out.position &&
                 retried([&] {
                   return calls.ftruncate(calls.context, out.fd, static_cast<off_t>(out.position));
                 }) != 0) {
        fail(errno);
      }
    }
    if (retried([&] { return calls.fsync(calls.context, out.fd); }) != 0 &&
        (out.regular || !flushUnsupported(errno))) {
      fail(errno);
    }
    const int closed = closeFd(calls, out.fd);
    if (failure == 0) failure = closed;
  } else if (entry.mode == ChannelMode::kInput && entry.input.calls != nullptr) {
    failure = closeFd(*entry.input.calls, entry.input.fd);
  }
  entry = Channel{};
  return failure;
}

}  // namespace

void openOutputChannel(ChannelTable& channels, int channel, std::string_view name, Stmt at) {
  Channel& entry = channelToOpen(channels, channel, name, at);
  const std::string path = resolveFileName(name);
  const FileCalls& calls = channels.calls;
  // Not cut on opening: a report that another run is writing must not lose
  // its bytes to this one. It is cut once the lock is held.
  const int fd = retried([&] {
    return calls.open(calls.context, path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  });
  if (fd < 0) raiseError(errorNumberForErrno(errno, FileOperation::kOpenForWriting), at);
  auto stop = [&](int errnoValue) {
    releaseFd(calls, fd);
    raiseError(errorNumberForErrno(errnoValue, FileOperation::kOpenForWriting), at);
  };
  // Held until the channel is closed; a report locked by another run is
  // EWOULDBLOCK, a lock violation (70).
  if (retried([&] { return calls.lock(calls.context, fd); }) != 0) stop(errno);
  struct stat info;
  if (retried([&] { return calls.fstat(calls.context, fd, &info); }) != 0) stop(errno);
  const bool regular = S_ISREG(info.st_mode);
  if (regular && retried([&] { return calls.ftruncate(calls.context, fd, 0); }) != 0) stop(errno);
  entry.mode = ChannelMode::kOutput;
  entry.output = OutputChannel{};
  entry.output.fd = fd;
  entry.output.calls = &calls;
  entry.output.regular = regular;
}

void openInputChannel(ChannelTable& channels, int channel, std::string_view name, Stmt at) {
  Channel& entry = channelToOpen(channels, channel, name, at);
  const std::string path = resolveFileName(name);
  const FileCalls& calls = channels.calls;
  const int fd =
      retried([&] { return calls.open(calls.context, path.c_str(), O_RDONLY | O_CLOEXEC, 0); });
  if (fd < 0) raiseError(errorNumberForErrno(errno, FileOperation::kOpenForReading), at);
  entry.mode = ChannelMode::kInput;
  entry.input = InputChannel{};
  entry.input.fd = fd;
  entry.input.calls = &calls;
  fillBlock(entry.input, at);
}

void openOutputChannelToString(ChannelTable& channels, int channel, std::string* sink, Stmt at) {
  Channel& entry = channelToOpen(channels, channel, "memory", at);
  sink->clear();
  entry.mode = ChannelMode::kOutput;
  entry.output = OutputChannel{};
  entry.output.memory = sink;
}

void openInputChannelOnBytes(ChannelTable& channels, int channel, std::string_view bytes, Stmt at) {
  Channel& entry = channelToOpen(channels, channel, "memory", at);
  entry.mode = ChannelMode::kInput;
  entry.input = InputChannel{};
  entry.input.memory = reinterpret_cast<const unsigned char*>(bytes.data());
  entry.input.memorySize = bytes.size();
  fillBlock(entry.input, at);
}

InputChannel& inputChannel(ChannelTable& channels, int channel, Stmt at) {
  Channel& entry = openChannel(channels, channel, at);
  if (entry.mode != ChannelMode::kInput) raiseError(kErrorBadFileMode, at);
  return entry.input;
}

OutputChannel& outputChannel(ChannelTable& channels, int channel, Stmt at) {
  Channel& entry = openChannel(channels, channel, at);
  if (entry.mode != ChannelMode::kOutput) raiseError(kErrorBadFileMode, at);
  return entry.output;
}

bool fillBlock(InputChannel& in, Stmt at) {
  if (in.dataEnded) return false;
  in.blockOffset += static_cast<std::uint64_t>(in.blockCount);
  in.blockPos = 0;
  in.blockCount = 0;
  if (in.memory != nullptr) {
    const std::size_t start = std::min<std::size_t>(in.blockOffset, in.memorySize);
    const std::size_t count = std::min<std::size_t>(kBlockSize, in.memorySize - start);
    std::memcpy(in.block, in.memory + start, count);
    in.blockCount = static_cast<int>(count);
  } else {
    // A short read is not the end of the file until read returns nothing.
    while (in.blockCount < kBlockSize) {
      const ssize_t got = retried([&] {
        return in.calls->read(in.calls->context, in.fd, in.block + in.blockCount,
                              static_cast<std::size_t>(kBlockSize - in.blockCount));
      });
      if (got < 0) raiseError(errorNumberForErrno(errno, FileOperation::kRead), at);
      if (got == 0) break;
      in.blockCount += static_cast<int>(got);
    }
  }
  ++in.blocksRead;
  // Only the last block of the data is short.
  if (in.blockCount < kBlockSize) in.dataEnded = true;
  return in.blockCount > 0;
}

void writeBytes(OutputChannel& out, std::string_view bytes, Stmt at) {
  if (bytes.empty()) return;
  if (out.memory != nullptr) {
    out.memory->append(bytes);
    out.position += bytes.size();
    return;
  }
  const FileCalls& calls = *out.calls;
  const ssize_t written =
      retried([&] { return calls.write(calls.context, out.fd, bytes.data(), bytes.size()); });
  if (written < 0) raiseError(errorNumberForErrno(errno, FileOperation::kWrite), at);
  out.position += static_cast<std::uint64_t>(written);
  if (static_cast<std::size_t>(written) < bytes.size()) raiseError(kErrorDiskFull, at);
}

void closeChannel(ChannelTable& channels, int channel, Stmt at) {
  if (channel < 1 || channel > kMaxChannel) return;
  const int failure = closeEntry(channels.entries[channel]);
  if (failure != 0) raiseError(failure, at);
}

int closeAllChannels(ChannelTable& channels) {
  for (int channel = 1; channel <= kMaxChannel; ++channel) {
    if (channels.entries[channel].mode == ChannelMode::kClosed) continue;
    const int failure = closeEntry(channels.entries[channel]);
    if (failure != 0) {
      // The remaining channels are not closed (an output file keeps its
      // length); their descriptors are only released.
      for (int rest = channel + 1; rest <= kMaxChannel; ++rest)
        releaseEntry(channels.entries[rest]);
      return failure;
    }
  }
  return 0;
}

ChannelTable::~ChannelTable() {
  for (Channel& entry : entries) releaseEntry(entry);
}

}  // namespace voran
