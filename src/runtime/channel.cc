#include "runtime/channel.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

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
// On a failure `number` is its run-time error number; untouched otherwise.
template <typename Call>
auto retried(const FileCalls& calls, FileOperation operation, int& number, Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0) return result;
    number = calls.failure(calls.context, operation);
    if (number != 0) return result;
  }
}

// Gives a descriptor back without closing the channel the way a run does:
// the file keeps its length. Its failure is not a failure of the run.
void releaseFd(const FileCalls& calls, int fd) {
  if (fd >= 0) calls.close(calls.context, fd);
}

void releaseDescriptor(const Channel& entry) {
  if (entry.mode == ChannelMode::kInput && entry.input.calls != nullptr) {
    releaseFd(*entry.input.calls, entry.input.fd);
  } else if (entry.mode == ChannelMode::kOutput && entry.output.calls != nullptr) {
    releaseFd(*entry.output.calls, entry.output.fd);
  }
}

void releaseEntry(Channel& entry) {
  releaseDescriptor(entry);
  entry = Channel{};
}

// Closing a descriptor that a signal interrupted has released it all the
// same; it is never closed again (the number may be another file's by then).
int closeFd(const FileCalls& calls, int fd) {
  if (calls.close(calls.context, fd) != 0) {
    return calls.failure(calls.context, FileOperation::kClose);
  }
  return 0;
}

// The field held in the buffer that byte `offset` of the buffer belongs to:
// the first that ends beyond it.
std::size_t fieldHolding(const OutputChannel& out, std::size_t offset) {
  const FieldEnd* const first = out.fieldEnds.get();
  const FieldEnd* const found =
      std::upper_bound(first, first + out.fieldCount, offset,
                       [](std::size_t byte, const FieldEnd& field) { return byte < field.end; });
  return static_cast<std::size_t>(found - first);
}

std::size_t fieldStart(const OutputChannel& out, std::size_t field) {
  return field == 0 ? 0 : out.fieldEnds[field - 1].end;
}

// Hands the buffered fields to the system, in as few write requests as it
// takes, and empties the buffer. Returns {0, 0}, or the stop that the field
// in which the writing stopped would have made with a write of its own.
//
// A failed write request is that field's failed write (the request began
// in it). A request that stores only part of what it was given:
// - stored nothing, or, on a regular file, stopped inside a field: a regular
//   file stores part of a field only when it has reached a limit (the file
//   system full, the file-size limit), where the field's own write would
//   have stored the same part and been short: error 61 at that field;
// - otherwise it stopped between two fields, or on a pipe or device, which
//   takes a field's own write whole (fields are far smaller than a pipe
//   takes at once): the rest is written, and the next request tells whether
//   it goes through.
RunError writeOut(OutputChannel& out) {
  RunError failure{0, 0};
  if (out.buffered == 0) return failure;
  const FileCalls& calls = *out.calls;
  std::size_t done = 0;
  while (done < out.buffered) {
    int number = 0;
    const std::int64_t written = retried(calls, FileOperation::kWrite, number, [&] {
      return calls.write(calls.context, out.fd, out.buffer.get() + done, out.buffered - done);
    });
    if (written < 0) {
      failure = runErrorAt(number, out.fieldEnds[fieldHolding(out, done)].statement);
      break;
    }
    out.position += static_cast<std::uint64_t>(written);
    done += static_cast<std::size_t>(written);
    if (done == out.buffered) break;
    const std::size_t field = fieldHolding(out, done);
    if (written == 0 || (out.regular && done != fieldStart(out, field))) {
      failure = runErrorAt(kErrorDiskFull, out.fieldEnds[field].statement);
      break;
    }
  }
  out.buffered = 0;
  out.fieldCount = 0;
  return failure;
}

// One write request for one field, as every field was written before there
// was a buffer: for a field that does not fit the buffer, and for one
// written while an arithmetic fault of its statement is pending, whose own
// failure raiseError reports as that fault.
void writeField(OutputChannel& out, std::string_view bytes, Stmt at) {
  const FileCalls& calls = *out.calls;
  int number = 0;
  const std::int64_t written = retried(calls, FileOperation::kWrite, number, [&] {
    return calls.write(calls.context, out.fd, bytes.data(), bytes.size());
  });
  if (written < 0) raiseError(number, at);
  out.position += static_cast<std::uint64_t>(written);
  if (static_cast<std::size_t>(written) < bytes.size()) raiseError(kErrorDiskFull, at);
}

// Closes one channel; returns 0 or the error number of the first failure.
// An output file is cut at its write position and flushed before it is
// closed, so that a failure of the write-back is seen here and not lost.
int closeEntry(Channel& entry) {
  int failure = 0;
  if (entry.mode == ChannelMode::kOutput && entry.output.calls != nullptr) {
    OutputChannel& out = entry.output;
    const FileCalls& calls = *out.calls;
    failure = writeOut(entry.output).number;
    int number = 0;
    auto call = [&](auto made) {
      if (retried(calls, FileOperation::kClose, number, made) != 0 && failure == 0) {
        failure = number;
      }
    };
    // Only a regular file has a length to set; a device or pipe keeps what
    // it was given.
    if (out.regular) {
      FileFacts facts;
      if (retried(calls, FileOperation::kClose, number,
                  [&] { return calls.facts(calls.context, out.fd, &facts); }) != 0) {
        if (failure == 0) failure = number;
      } else if (facts.size != out.position) {
        call([&] { return calls.cut(calls.context, out.fd, out.position); });
      }
    }
    call([&] { return calls.flush(calls.context, out.fd); });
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
  // Had before the file is touched, so that a run without the memory leaves
  // the report as it was.
  OutputChannel out;
  try {
    out.buffer = std::make_unique_for_overwrite<char[]>(channels.outputBufferBytes);
    out.fieldEnds = std::make_unique_for_overwrite<FieldEnd[]>(channels.outputBufferFields);
  } catch (const std::bad_alloc&) {
    raiseError(kErrorOutOfMemory, at);
  }
  out.bufferCapacity = channels.outputBufferBytes;
  out.fieldCapacity = channels.outputBufferFields;
  const std::string path = resolveFileName(name);
  const FileCalls& calls = channels.calls;
  // Not cut on opening: a report that another run is writing must not lose
  // its bytes to this one. It is cut once the lock is held.
  constexpr FileOperation kOpening = FileOperation::kOpenForWriting;
  int number = 0;
  const int fd = retried(calls, kOpening, number, [&] {
    return calls.open(calls.context, path.c_str(), FileAccess::kWrite);
  });
  if (fd < 0) raiseError(number, at);
  // The failure's number is had before the file is given back, which makes
  // calls of its own.
  auto stop = [&] {
    releaseFd(calls, fd);
    raiseError(number, at);
  };
  // Held until the channel is closed; a report locked by another run is a
  // lock violation (70).
  if (retried(calls, kOpening, number, [&] { return calls.lock(calls.context, fd); }) != 0) stop();
  FileFacts facts;
  if (retried(calls, kOpening, number, [&] { return calls.facts(calls.context, fd, &facts); }) !=
      0) {
    stop();
  }
  const bool regular = facts.regular;
  if (regular &&
      retried(calls, kOpening, number, [&] { return calls.cut(calls.context, fd, 0); }) != 0) {
    stop();
  }
  out.fd = fd;
  out.calls = &calls;
  out.regular = regular;
  entry.mode = ChannelMode::kOutput;
  entry.output = std::move(out);
}

void openInputChannel(ChannelTable& channels, int channel, std::string_view name, Stmt at) {
  Channel& entry = channelToOpen(channels, channel, name, at);
  const std::string path = resolveFileName(name);
  const FileCalls& calls = channels.calls;
  int number = 0;
  const int fd = retried(calls, FileOperation::kOpenForReading, number, [&] {
    return calls.open(calls.context, path.c_str(), FileAccess::kRead);
  });
  if (fd < 0) raiseError(number, at);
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
      int number = 0;
      const std::int64_t got = retried(*in.calls, FileOperation::kRead, number, [&] {
        return in.calls->read(in.calls->context, in.fd, in.block + in.blockCount,
                              static_cast<std::size_t>(kBlockSize - in.blockCount));
      });
      if (got < 0) raiseError(number, at);
      if (got == 0) break;
      in.blockCount += static_cast<int>(got);
    }
  }
  ++in.blocksRead;
  // Only the last block of the data is short.
  if (in.blockCount < kBlockSize) in.dataEnded = true;
  return in.blockCount > 0;
}

void writeBytesOutOfBuffer(OutputChannel& out, std::string_view bytes, Stmt at) {
  if (bytes.empty()) return;
  if (out.memory != nullptr) {
    out.memory->append(bytes);
    out.position += bytes.size();
    return;
  }
  if (out.buffered + bytes.size() > out.bufferCapacity || out.fieldCount == out.fieldCapacity ||
      pendingFault != 0) [[unlikely]] {
    // The fields before this one are written out first: their failure came
    // before this field and before the pending fault.
    const RunError failure = writeOut(out);
    if (failure.number != 0) raiseEarlierStop(failure);
    if (bytes.size() > out.bufferCapacity || out.fieldCapacity == 0 || pendingFault != 0) {
      writeField(out, bytes, at);
      return;
    }
  }
  appendField(out, bytes, at);
}

RunError flushAllChannels(ChannelTable& channels) {
  RunError failure{0, 0};
  for (Channel& entry : channels.entries) {
    if (entry.mode != ChannelMode::kOutput) continue;
    if (failure.number == 0) {
      failure = writeOut(entry.output);
    } else {
      // Fields written after the failure, as far as a run can tell.
      entry.output.buffered = 0;
      entry.output.fieldCount = 0;
    }
  }
  return failure;
}

void closeChannel(ChannelTable& channels, int channel, Stmt at) {
  if (channel < 1 || channel > kMaxChannel) return;
  // The buffered fields' failure is theirs, not the close's: it stops the
  // run at their statement, with the channel still open for the error stop
  // to close, as after the failed write of a field of its own.
  Channel& entry = channels.entries[channel];
  if (entry.mode == ChannelMode::kOutput) {
    const RunError unwritten = writeOut(entry.output);
    if (unwritten.number != 0) raiseEarlierStop(unwritten);
  }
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
  // Only the descriptors: the entries themselves go with the table.
  for (const Channel& entry : entries) releaseDescriptor(entry);
}

}  // namespace voran
