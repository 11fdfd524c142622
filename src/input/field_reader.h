// The model file is a sequence of fields: numeric fields, which end at a
// comma, a space or a line end, and text fields, which end at a comma or a
// line end unless they are quoted. The caller says which kind it wants next;
// the same bytes read differently depending on that choice. These rules also
// decide how a damaged file is misread, so they are followed byte by byte.
#ifndef VORAN_INPUT_FIELD_READER_H_
#define VORAN_INPUT_FIELD_READER_H_

#include <string>

#include "runtime/channel.h"
#include "runtime/number.h"

namespace voran {

// A numeric field keeps at most this many bytes; the rest begins the next field.
inline constexpr int kMaxNumberFieldBytes = 255;
// A text field may hold up to this many bytes; one more is error 15.
inline constexpr int kMaxTextFieldBytes = 32750;

inline constexpr unsigned char kEndOfFileMarker = 26;

// Reads the next numeric field of an input channel and converts it. Stops the
// run with 62 when the field would start at the end of the data or at an
// end-of-file marker. When `storedText` is given, it receives the bytes the
// field kept (for showing users how it was read; a run needs only the value).
Ext readNumberField(ChannelTable& channels, int channel, Stmt at,
                    std::string* storedText = nullptr);

// Reads the next text field of an input channel: its bytes unchanged, without
// quotes, TABs or LFs. Stops the run with 62 as above and with 15 when the
// text is longer than 32,750 bytes.
std::string readTextField(ChannelTable& channels, int channel, Stmt at);

// The same, into `text` (emptied first): a reader of many texts keeps one
// string's room instead of making a string for each.
void readTextFieldInto(ChannelTable& channels, int channel, Stmt at, std::string& text);

}  // namespace voran

#endif  // VORAN_INPUT_FIELD_READER_H_
