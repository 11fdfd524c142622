#include "input/field_reader.h"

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
  InputChannel& in = inputChannel(channels, channel, at);
  startField(in, at);
  std::string text;
  const auto store = [&](int byte) {
    if (text.size() == static_cast<std::size_t>(kMaxTextFieldBytes)) {
      raiseError(kErrorStringTooLong, at);
    }
    text.push_back(static_cast<char>(byte));
  };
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
      store(next);
      consumeByte(in);
    }
    return text;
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
    if (next != kTab && next != kLineFeed) store(next);
    consumeByte(in);
  }
  return text;
}

}  // namespace voran
