#include "report/text_output.h"

#include <unistd.h>

#include <cerrno>

#include "runtime/channel.h"
#include "runtime/os_error.h"

namespace voran {

void writeText(ChannelTable& channels, int channel, std::string_view text, Stmt at) {
  OutputChannel& out = outputChannel(channels, channel, at);
  if (text.empty()) return;
  if (out.memory != nullptr) {
    out.memory->append(text);
    out.position += text.size();
    return;
  }
  ssize_t written;
  do {
    written = write(out.fd, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) raiseError(errorNumberForErrno(errno, FileOperation::kWrite), at);
  out.position += static_cast<std::uint64_t>(written);
  if (static_cast<std::size_t>(written) < text.size()) raiseError(kErrorDiskFull, at);
}

void endLine(ChannelTable& channels, int channel, Stmt at) {
  writeText(channels, channel, "\r\n", at);
}

}  // namespace voran
