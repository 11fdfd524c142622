/*
 * Looks the output channel up by number again for each text written.
 */
#include "report/text_output.h"

#include "runtime/channel.h"

namespace voran {

// A closed or input channel raises its error before any byte is stored.
void writeText(ChannelTable& channels, int channel, std::string_view text, Stmt at) {
  writeBytes(outputChannel(channels, channel, at), text, at);
}

void endLine(ChannelTable& channels, int channel, Stmt at) {
  writeText(channels, channel, "\r\n", at);
}

}  // namespace voran
