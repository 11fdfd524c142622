// The two ways a run ends. The error stop writes one console message and
// closes every channel; the normal end closes whatever is still open. Neither
// exits the process itself: the run driver returns the exit status, so that a
// run can also be driven inside another program or a test.
#ifndef VORAN_RUNTIME_TERMINATION_H_
#define VORAN_RUNTIME_TERMINATION_H_

#include "runtime/channel.h"
#include "runtime/run_error.h"

namespace voran {

// Exit status after a normal end.
inline constexpr int kNormalExit = 0;
// Exit status when the start-up allocation fails ("Program too big").
inline constexpr int kProgramTooBigExit = kErrorOutOfMemory;

// Error stop: the fields still buffered written out, the console message
// (when `console` is set) on standard error, then every channel closed.
// When writing out the buffered fields fails, that failure came before
// `error` and is the stop reported instead. Returns the stop reported; the
// exit status is its number.
RunError errorStop(ChannelTable& channels, const RunError& error, bool console);

// Normal end: closes every channel still open. Returns the exit status, 0.
// Nothing is written to the console.
int endRun(ChannelTable& channels);

}  // namespace voran

#endif  // VORAN_RUNTIME_TERMINATION_H_
