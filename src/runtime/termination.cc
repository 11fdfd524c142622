#include "runtime/termination.h"

#include <cstring>

#include "runtime/channel.h"
#include "runtime/console.h"

namespace voran {

RunError errorStop(ChannelTable& channels, const RunError& error, bool console) {
  pendingFault = 0;
  const RunError unwritten = flushAllChannels(channels);
  const RunError stop = unwritten.number != 0 ? unwritten : error;
  if (console) {
    char buffer[64];
    const char* message = errorMessage(stop, buffer);
    // One write, unbuffered, straight to the console stream.
    writeConsole(ConsoleStream::kError, std::string_view(message, std::strlen(message)));
  }
  // A failure while closing ends the closing; no second message.
  closeAllChannels(channels);
  return stop;
}

int endRun(ChannelTable& channels) {
  closeAllChannels(channels);
  return kNormalExit;
}

}  // namespace voran
