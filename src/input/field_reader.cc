#include "input/field_reader.h"

#include <array>
#include <cstddef>
#include <string>

#include "input/number_text.h"
#include "runtime/channel.h"

namespace voran {

namespace {

constexpr int kSpace = ' ';
constexpr int kTab = '\t';
constexpr int kLineFeed = '\n';
constexpr int kCarriageReturn = '\r';
constexpr int kComma = ',';
constexpr int kQuote = '"';
constexpr int kEndOfData = -1;

// The bytes that end a run of stored bytes of an unquoted text: its ends
// (comma, CR, end-of-file marker) and the bytes it drops (TAB, LF).
constexpr std::array<bool, 256> kEndsUnquotedText = [] {
  std::array<bool, 256> ends{};
  for (const int byte : {kComma, kCarriageReturn, kTab, kLineFeed, int{kEndOfFileMarker}}) {
    ends[static_cast<std::size_t>(byte)] = true;
  }
  return ends;
}();

// Skips spaces (only spaces) and refuses to start a field at the end of the
// data or at an end-of-file marker.
void startField(InputChannel& in, Stmt at) {
  int next = peekByte(in, at);
  while (next == kSpace) {
    consumeByte(in);
    next = peekByte(in, at);
  }
  if (next == kEndOfData || next == kEndOfFileMarker) raiseError(kErrorInputPastEnd, at);
  in.fieldBegin = inputOffset(in);
}

// After a field that ended at a comma, a space, a CR or a closing quote:
// consumes any run of spaces, TABs and LFs, then at most one comma or one
// line end (CR, with the LF right after it).
void handleSeparator(InputChannel& in, bool closingQuote, Stmt at) {
  if (closingQuote) consumeByte(in);
  for (;;) {
    const int next = peekByte(in, at);
    if (next == kSpace || next == kTab || next == kLineFeed) {
      consumeByte(in);
      continue;
    }
    if (next == kComma) {
      consumeByte(in);
      break;
    }
    if (next == kCarriageReturn) {
      consumeByte(in);
      if (peekByte(in, at) == kLineFeed) consumeByte(in);
      break;
    }
    break;
  }
}

void endField(InputChannel& in, std::uint64_t end) {
  in.fieldEnd = end;
  in.nextOffset = inputOffset(in);
}

// Stores the bytes of the current block from the read position up to the
// first that `ends` picks out, or to the block's end, in one go: the same
// text, read position and stop as storing them one at a time, which refuses
// the byte that would make the text longer than kMaxTextFieldBytes, with
// the bytes before it read and stored.
// REQUIRES: the read position is within the block.
template <typename Ends>
void storeRun(InputChannel& in, std::string& text, Ends ends, Stmt at) {
  const unsigned char* const begin = in.block + in.blockPos;
  const unsigned char* const blockEnd = in.block + in.blockCount;
  const unsigned char* stop = begin;
  while (stop != blockEnd && !ends(*stop)) ++stop;
  const auto count = static_cast<std::size_t>(stop - begin);
  const std::size_t room = static_cast<std::size_t>(kMaxTextFieldBytes) - text.size();
  const std::size_t stored = count < room ? count : room;
  text.append(reinterpret_cast<const char*>(begin), stored);
  in.blockPos += static_cast<int>(stored);
  if (stored < count) raiseError(kErrorStringTooLong, at);
}

}  // namespace

Ext readNumberField(ChannelTable& channels, int channel, Stmt at, std::string* storedText) {
  InputChannel& in = inputChannel(channels, channel, at);
  startField(in, at);
  char stored[kMaxNumberFieldBytes];
  int count = 0;
  for (;;) {
    const int next = peekByte(in, at);
    if (next == kEndOfData || next == kEndOfFileMarker) {
      endField(in, inputOffset(in));
      break;
    }
    if (next == kComma || next == kSpace || next == kCarriageReturn) {
      const std::uint64_t end = inputOffset(in);
      handleSeparator(in, false, at);
      endField(in, end);
      break;
    }
    consumeByte(in);
    if (next == kTab || next == kLineFeed) continue;  // dropped, the field goes on
    stored[count++] = static_cast<char>(next);
    if (count == kMaxNumberFieldBytes) {
      // The byte that would come next is handled like a terminator.
      const std::uint64_t end = inputOffset(in);
      handleSeparator(in, false, at);
      endField(in, end);
      break;
    }
  }
  const std::string_view text(stored, static_cast<std::size_t>(count));
  if (storedText != nullptr) storedText->assign(text);
  return convertNumberText(text);
}

std::string readTextField(ChannelTable& channels, int channel, Stmt at) {
  std::string text;
  readTextFieldInto(channels, channel, at, text);
  return text;
}

void readTextFieldInto(ChannelTable& channels, int channel, Stmt at, std::string& text) {
  InputChannel& in = inputChannel(channels, channel, at);
  startField(in, at);
  text.clear();
  if (peekByte(in, at) == kQuote) {
    // Everything up to the next double quote, line ends and commas included.
    consumeByte(in);
    for (;;) {
      const int next = peekByte(in, at);
      if (next == kEndOfData) {
        endField(in, inputOffset(in));
        break;
      }
      if (next == kQuote) {
        const std::uint64_t end = inputOffset(in) + 1;
        handleSeparator(in, true, at);
        endField(in, end);
        break;
      }
      storeRun(
          in, text, [](unsigned char byte) { return byte == kQuote; }, at);
    }
    return;
  }
  for (;;) {
    const int next = peekByte(in, at);
    if (next == kEndOfData || next == kEndOfFileMarker) {
      endField(in, inputOffset(in));
      break;
    }
    if (next == kComma || next == kCarriageReturn) {
      const std::uint64_t end = inputOffset(in);
      handleSeparator(in, false, at);
      endField(in, end);
      break;
    }
    if (next == kTab || next == kLineFeed) {
      consumeByte(in);  // dropped, the text goes on
      continue;
    }
    storeRun(
        in, text, [](unsigned char byte) { return kEndsUnquotedText[byte]; }, at);
  }
}

}  // namespace voran
