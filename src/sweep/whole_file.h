// A file that appears whole or not at all: written under a temporary name in
// its own folder and renamed into place once complete, so that a full disk,
// a failed write or an interrupt (SIGINT, SIGTERM, SIGHUP) never leaves a
// cut file under the final name, nor the temporary one behind.
#ifndef VORAN_SWEEP_WHOLE_FILE_H_
#define VORAN_SWEEP_WHOLE_FILE_H_

#include <string>
#include <string_view>

namespace voran {

// Whether `path` names something already (a file, a folder, a link even to
// nothing); the write below decides for good, this only lets a command
// refuse before it does the work.
bool pathExists(const std::string& path);

// Writes `bytes` to `path`. Without `replace`, an existing `path` is kept and
// the write refused. Returns an empty string when done, else the reason
// (the message names the file).
std::string writeWholeFile(const std::string& path, std::string_view bytes, bool replace);

}  // namespace voran

#endif  // VORAN_SWEEP_WHOLE_FILE_H_
