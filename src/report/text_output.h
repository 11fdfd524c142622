// Text output to an output channel. Every text and every line end is handed
// to the operating system at once, as one write request, so that a report
// holds exactly what was written before a run stopped. Lines end with CR LF;
// no end-of-file byte is ever written (closeChannel, in runtime/channel.h, only
// sets the file length to the write position).
#ifndef VORAN_REPORT_TEXT_OUTPUT_H_
#define VORAN_REPORT_TEXT_OUTPUT_H_

#include <string_view>

#include "runtime/channel.h"
#include "runtime/run_error.h"

namespace voran {

// Appends the bytes of `text`, nothing before or after them. A write that
// stores fewer bytes than given is error 61.
void writeText(ChannelTable& channels, int channel, std::string_view text, Stmt at);

// Appends CR LF.
void endLine(ChannelTable& channels, int channel, Stmt at);

}  // namespace voran

#endif  // VORAN_REPORT_TEXT_OUTPUT_H_
