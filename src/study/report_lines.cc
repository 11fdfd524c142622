/*
 * Cuts a file into lines while holding one block of it. readReportLine consumes the block and
 * calls fill when it is used up; the reader keeps the position between calls, so successive lines
 * need the same reader.
 */
#include "study/report_lines.h"

#include <cstdint>
#include <cstring>

#include "runtime/file_calls.h"

namespace voran {

namespace {

// False at the end or on a failure.
bool fill(ReportLineReader& reader) {
  if (reader.ended || reader.failed) return false;
  const FileCalls& calls = kSystemFileCalls;
  for (;;) {
    const std::int64_t got =
        calls.read(calls.context, reader.fd, reader.block, sizeof reader.block);
    if (got < 0) {
      // Also set by an interrupted read that later succeeds, so only `failed` tells of a failure.
      reader.failure = calls.reason(calls.context);
      // An interrupted read is made again.
      if (calls.failure(calls.context, FileOperation::kRead) == 0) continue;
      reader.failed = true;
      return false;
    }
    if (got == 0) {
      reader.ended = true;
      return false;
    }
    reader.blockSize = static_cast<std::size_t>(got);
    reader.blockPos = 0;
    return true;
  }
}

}  // namespace

bool readReportLine(ReportLineReader& reader, ReportLine& line) {
  line.text.clear();
  line.cutLength = 0;
  std::uint64_t length = 0;
  bool any = false;
  bool lastIsCarriageReturn = false;
  for (;;) {
    if (reader.blockPos == reader.blockSize && !fill(reader)) {
      // A last line without a line feed is still returned, but a line cut short by a failed read
      // is dropped.
      if (reader.failed || !any) return false;
      line.ending = "none";
      break;
    }
    any = true;
    const char* start = reader.block + reader.blockPos;
    const std::size_t available = reader.blockSize - reader.blockPos;
    const void* feed = std::memchr(start, '\n', available);
    const std::size_t take = feed != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(feed) - start)
                                 : available;
    // One byte beyond the limit is held, so that a line of exactly kHeldLineBytes followed by CR
    // LF loses only its carriage return.
    const std::size_t room = kHeldLineBytes + 1 - line.text.size();
    line.text.append(start, take < room ? take : room);
    length += take;
    // Kept across blocks, since the line feed may open the next one.
    if (take > 0) lastIsCarriageReturn = start[take - 1] == '\r';
    reader.blockPos += take;
    if (feed != nullptr) {
      ++reader.blockPos;
      line.ending = "LF";
      break;
    }
  }
  if (line.ending == "LF" && lastIsCarriageReturn) {
    line.ending = "CR LF";
    --length;
    if (line.text.size() > length) line.text.pop_back();
  }
  if (length > kHeldLineBytes) {
    line.cutLength = length;
    line.text.resize(kHeldLineBytes);
  }
  return true;
}

}  // namespace voran
