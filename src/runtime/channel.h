// File channels: small numbers bound to an open file and a mode. The model
// file is read through an input channel in 128-byte blocks, each block read
// once and in file order; the report is written through an output channel
// that gathers its texts in a buffer and hands them to the system in few
// write requests. A channel can also be bound to bytes in memory, so that a
// whole run can be driven without touching the disk.
//
// The buffer changes nothing that a run shows, only the number of write
// requests: every text the run writes is a field, and the buffer records
// where each field ends and which statement wrote it. The buffer is written
// out before every error stop and at the close, and when that writing stops
// short or fails, the run stops at the statement of the field in which it
// stopped, with the number that field's own write would have given; that
// failure came before whatever stopped the run later, and is the one
// reported. So the report on disk and the console message after any stop are
// those of writing every field by its own write request. Only a run killed by
// a signal can leave less of its report than that (it is incomplete either
// way).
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
#include <cstring>
#include <memory>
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

// The report file's buffer: 32 KiB of bytes and the ends of up to 8192
// fields, whichever fills first. The largest report (342,655 bytes in 102,610
// fields) takes 13 write requests instead of 102,610.
inline constexpr std::size_t kOutputBufferBytes = 32 * 1024;
inline constexpr std::size_t kOutputBufferFields = 8192;

// Where a field held in the buffer ends (just after its last byte, counted
// from the buffer's start) and the statement that wrote it.
struct FieldEnd {
  std::uint32_t end;
  Stmt statement;
};

struct OutputChannel {
  int fd = -1;
  const FileCalls* calls = nullptr;  // the run's, for a file
  bool regular = false;              // a regular file, not a device or pipe
  std::string* memory = nullptr;     // bound to a string instead of a file
  std::uint64_t position = 0;        // bytes handed to the system and stored

  // A file's fields not yet handed to the system; the texts of a channel in
  // memory are appended at once.
  std::unique_ptr<char[]> buffer;
  std::unique_ptr<FieldEnd[]> fieldEnds;
  std::size_t bufferCapacity = 0;
  std::size_t fieldCapacity = 0;
  std::size_t buffered = 0;    // bytes in `buffer`
  std::size_t fieldCount = 0;  // fields in `fieldEnds`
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
  // The size of an output file's buffer, in bytes and in fields. Tests make
  // it small, so that a short report is written out many times.
  std::size_t outputBufferBytes = kOutputBufferBytes;
  std::size_t outputBufferFields = kOutputBufferFields;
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

// Appends `bytes`, one field written by statement `at`, to an output
// channel. Its stop, when it is written out, is that of one write request of
// its own: a write that stores fewer bytes than given is error 61, a failed
// one the error number of its failure. A field that finds the buffer full
// first has the buffer written out, and may stop the run at an earlier
// field's statement.
inline void writeBytes(OutputChannel& out, std::string_view bytes, Stmt at);

// Every case of writeBytes but a field that fits the buffer with nothing
// pending.
void writeBytesOutOfBuffer(OutputChannel& out, std::string_view bytes, Stmt at);

// Hands every output channel's buffered fields to the system. Returns the
// stop at the field in which the writing stopped, or {0, 0}. Either way the
// buffers are empty afterwards; the channels stay open.
RunError flushAllChannels(ChannelTable& channels);

// Closes a channel; an output file's buffered fields are first written out
// (a failure stops the run at their field's statement, the channel still
// open), then the file is cut to its write position and flushed to stable
// storage. Closing a channel that is not open does nothing. A failure stops
// the run.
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

// REQUIRES: the field fits the buffer.
inline void appendField(OutputChannel& out, std::string_view bytes, Stmt at) {
  std::memcpy(out.buffer.get() + out.buffered, bytes.data(), bytes.size());
  out.buffered += bytes.size();
  out.fieldEnds[out.fieldCount++] = FieldEnd{static_cast<std::uint32_t>(out.buffered), at};
}

// Fields written straight where they are kept, for a writer of many small
// fields in a row: the bytes of each at `next`, then endField records where
// it ends and its statement, as appendField does. Every field has at least
// one byte (writeBytes records no empty one).
struct FieldCursor {
  char* start;  // where the ends are counted from
  char* next;
  FieldEnd* ends;

  void endField(Stmt at) { *ends++ = FieldEnd{static_cast<std::uint32_t>(next - start), at}; }
};

// How many groups of `fields` fields, of at most `bytes` bytes in all, can
// be written straight into the buffer: as many as fit it, none while a fault
// is pending (a field written then has its own write request), and none on
// a channel in memory, which has no buffer.
// REQUIRES: bytes > 0; fields > 0.
inline std::size_t bufferRoomFor(const OutputChannel& out, std::size_t bytes, std::size_t fields) {
  if (pendingFault != 0) return 0;
  const std::size_t byBytes = (out.bufferCapacity - out.buffered) / bytes;
  const std::size_t byFields = (out.fieldCapacity - out.fieldCount) / fields;
  return byBytes < byFields ? byBytes : byFields;
}

// A cursor at the buffer's first free byte and field record.
// REQUIRES: bufferRoomFor every field to be written through it.
inline FieldCursor bufferCursor(OutputChannel& out) {
  char* const start = out.buffer.get();
  return FieldCursor{start, start + out.buffered, out.fieldEnds.get() + out.fieldCount};
}

// Keeps the fields written through a cursor from bufferCursor(out).
inline void keepCursorFields(OutputChannel& out, const FieldCursor& cursor) {
  out.buffered = static_cast<std::size_t>(cursor.next - cursor.start);
  out.fieldCount = static_cast<std::size_t>(cursor.ends - out.fieldEnds.get());
}

// The field appended to the buffer where it fits (a channel in memory has
// no buffer: its capacity is 0).
inline void writeBytes(OutputChannel& out, std::string_view bytes, Stmt at) {
  const std::size_t size = bytes.size();
  if (out.bufferCapacity - out.buffered >= size && out.fieldCount < out.fieldCapacity &&
      size != 0 && pendingFault == 0) [[likely]] {
    appendField(out, bytes, at);
  } else {
    writeBytesOutOfBuffer(out, bytes, at);
  }
}

inline int peekByte(InputChannel& in, Stmt at) {
  if (in.blockPos >= in.blockCount && !fillBlock(in, at)) return -1;
  return in.block[in.blockPos];
}

}  // namespace voran

#endif  // VORAN_RUNTIME_CHANNEL_H_
