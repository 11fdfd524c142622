#include "runtime/channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void releaseEntry(Channel& entry) {
  const int fd = entry.mode == ChannelMode::kInput    ? entry.input.fd
                 : entry.mode == ChannelMode::kOutput ? entry.output.fd
                                                      : -1;
  if (fd >= 0) close(fd);
  entry = Channel{};
}

// Closes one channel; returns 0 or the error number of the failure.
int closeEntry(Channel& entry) {
  int failure = 0;
  if (entry.mode == ChannelMode::kOutput && entry.output.fd >= 0) {
    struct stat info;
    // Cut the file at the write position. Only a regular file has a length
    // to set; a device or pipe keeps what it was given.
    if (fstat(entry.output.fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) != entry.output.position &&
        ftruncate(entry.output.fd, static_cast<off_t>(entry.output.position)) != 0) {
      failure = errorNumberForErrno(errno, FileOperation::kClose);
    }
    if (close(entry.output.fd) != 0 && failure == 0) {
      failure = errorNumberForErrno(errno, FileOperation::kClose);
    }
  } else if (entry.mode == ChannelMode::kInput && entry.input.fd >= 0) {
    if (close(entry.input.fd) != 0) failure = errorNumberForErrno(errno, FileOperation::kClose);
  }
  entry = Channel{};
  return failure;
}

}  // namespace

void openOutputChannel(ChannelTable& channels, int channel, std::string_view name, Stmt at) {
  Channel& entry = channelToOpen(channels, channel, name, at);
  const std::string path = resolveFileName(name);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) raiseError(errorNumberForErrno(errno, FileOperation::kOpenForWriting), at);
  entry.mode = ChannelMode::kOutput;
  entry.output = OutputChannel{};
  entry.output.fd = fd;
}

void openInputChannel(ChannelTable& channels, int channel, std::string_view name, Stmt at) {
  Channel& entry = channelToOpen(channels, channel, name, at);
  const std::string path = resolveFileName(name);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) raiseError(errorNumberForErrno(errno, FileOperation::kOpenForReading), at);
  entry.mode = ChannelMode::kInput;
  entry.input = InputChannel{};
  entry.input.fd = fd;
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
      const ssize_t got = read(in.fd, in.block + in.blockCount,
                               static_cast<std::size_t>(kBlockSize - in.blockCount));
      if (got < 0) {
        if (errno == EINTR) continue;
        raiseError(errorNumberForErrno(errno, FileOperation::kRead), at);
      }
      if (got == 0) break;
      in.blockCount += static_cast<int>(got);
    }
  }
  ++in.blocksRead;
  // Only the last block of the data is short.
  if (in.blockCount < kBlockSize) in.dataEnded = true;
  return in.blockCount > 0;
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
