// Text output to an output channel. Each text and each line end is one field
// of the report: a run that stops leaves exactly the fields written before
// the stop, each whole or, when the disk filled inside it, in part (the
// channel's buffer keeps to that, runtime/channel.h). Lines end with CR LF; no
// end-of-file byte is ever written (closeChannel only sets the file length to
// the write position).
#ifndef VORAN_REPORT_TEXT_OUTPUT_H_
#define VORAN_REPORT_TEXT_OUTPUT_H_

#include <string_view>

#include "runtime/channel.h"
#include "runtime/run_error.h"

namespace voran {

// Appends the bytes of `text`, nothing before or after them. A write that
// stores fewer bytes than given is error 61.
void writeText(ChannelTable& channels, int channel, std::string_view text, Stmt at);
// The same on a channel already looked up.
inline void writeText(OutputChannel& out, std::string_view text, Stmt at) {
  writeBytes(out, text, at);
}

// Appends CR LF.
void endLine(ChannelTable& channels, int channel, Stmt at);
inline void endLine(OutputChannel& out, Stmt at) { writeBytes(out, "\r\n", at); }

}  // namespace voran

#endif  // VORAN_REPORT_TEXT_OUTPUT_H_
