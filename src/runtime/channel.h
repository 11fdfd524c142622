// File channels: small numbers bound to an open file and a mode. The model
// file is read through an input channel in 128-byte blocks, each block read
// once and in file order; the report is written through an output channel
// with one write request per text. A channel can also be bound to bytes in
// memory, so that a whole run can be driven without touching the disk.
//
// The channels belong to a run: each run has its own table, so that runs in
// one process (at the same time, on several threads) never share a channel.
//
// Every system call on a run's files is made here, through the table's
// FileCalls, and every rule about them is kept here: interrupted calls are
// made again; the report is locked against other runs from opening to
// closing, and only cut to zero length once the lock is held; it is flushed
// to stable storage before it is closed.
#ifndef VORAN_RUNTIME_CHANNEL_H_
#define VORAN_RUNTIME_CHANNEL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/file_calls.h"
#include "runtime/run_error.h"

namespace voran {

inline constexpr int kMaxChannel = 15;
inline constexpr int kBlockSize = 128;

struct InputChannel {
  int fd = -1;
  const FileCalls* calls = nullptr;  // the run's, for a file
  // Bound to memory instead of a file when `memory` is set.
  const unsigned char* memory = nullptr;
  std::size_t memorySize = 0;

  unsigned char block[kBlockSize] = {};
  int blockCount = 0;             // valid bytes in `block`
  int blockPos = 0;               // next unread byte in `block`
  std::uint64_t blockOffset = 0;  // file offset of block[0]
  bool dataEnded = false;         // a read found no more bytes
  std::uint64_t blocksRead = 0;

  // Where the last field read began (its first byte after leading spaces) and
  // ended (just after its own bytes, before any separator), and where the
  // next field's search starts. Byte offsets in the file.
  std::uint64_t fieldBegin = 0;
  std::uint64_t fieldEnd = 0;
  std::uint64_t nextOffset = 0;
};

struct OutputChannel {
  int fd = -1;
  const FileCalls* calls = nullptr;  // the run's, for a file
  bool regular = false;              // a regular file, not a device or pipe
  std::string* memory = nullptr;     // bound to a string instead of a file
  std::uint64_t position = 0;        // bytes written
};

enum class ChannelMode { kClosed, kInput, kOutput };

struct Channel {
  ChannelMode mode = ChannelMode::kClosed;
  InputChannel input;
  OutputChannel output;
};

// The channels of one run, all closed to begin with. A table that goes away
// with channels still open releases their descriptors without closing them
// the way a run does (an output file keeps its length).
struct ChannelTable {
  ChannelTable() = default;
  ~ChannelTable();
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;

  Channel entries[kMaxChannel + 1];
  // The system calls on the files of the run's channels.
  FileCalls calls = kSystemFileCalls;
};

// Opens `name` for writing, created when missing, locked against every other
// run, then cut to zero length. A report that another run holds stops the run
// with 70 and is left as it was.
void openOutputChannel(ChannelTable& channels, int channel, std::string_view name, Stmt at);
// Opens the existing file `name` for reading and reads its first block.
void openInputChannel(ChannelTable& channels, int channel, std::string_view name, Stmt at);

// The same channels bound to memory: the report text is appended to `sink`,
// the model bytes are read from `bytes` (which must outlive the channel).
void openOutputChannelToString(ChannelTable& channels, int channel, std::string* sink, Stmt at);
void openInputChannelOnBytes(ChannelTable& channels, int channel, std::string_view bytes, Stmt at);

// The channel's state; stops the run with 52 when it is not open and with 54
// when it is not open in `mode`.
InputChannel& inputChannel(ChannelTable& channels, int channel, Stmt at);
OutputChannel& outputChannel(ChannelTable& channels, int channel, Stmt at);

// Appends `bytes` to an output channel in one write request. A write that
// stores fewer bytes than given is error 61.
void writeBytes(OutputChannel& out, std::string_view bytes, Stmt at);

// Closes a channel; an output file is first cut to its write position and
// flushed to stable storage.
// Closing a channel that is not open does nothing. A failure stops the run.
void closeChannel(ChannelTable& channels, int channel, Stmt at);

// Closes every open channel in turn. The first failure ends the closing of
// the remaining ones; its error number is returned (0 when all closed).
int closeAllChannels(ChannelTable& channels);

// Next byte of the input without consuming it, -1 at the end of data.
inline int peekByte(InputChannel& in, Stmt at);
inline void consumeByte(InputChannel& in) { ++in.blockPos; }
inline std::uint64_t inputOffset(const InputChannel& in) {
  return in.blockOffset + static_cast<std::uint64_t>(in.blockPos);
}

// Reads the next block once the current one is used up.
bool fillBlock(InputChannel& in, Stmt at);

inline int peekByte(InputChannel& in, Stmt at) {
  if (in.blockPos >= in.blockCount && !fillBlock(in, at)) return -1;
  return in.block[in.blockPos];
}

}  // namespace voran

#endif  // VORAN_RUNTIME_CHANNEL_H_
