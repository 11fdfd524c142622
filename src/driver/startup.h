// What voran's start-up asks of the system before a run, in one form for
// each system (startup_posix.cc, startup_windows.cc).
#ifndef VORAN_DRIVER_STARTUP_H_
#define VORAN_DRIVER_STARTUP_H_

#include <cstddef>

namespace voran {

// Makes the process safe for a run before any file is touched: nothing the
// run writes can land on a file it did not open, and a failed write fails
// the write instead of ending the process.
void prepareProcess();

// `bytes` of zeroed memory for the model tables, had in one request, or null
// when the system refuses it.
void* mapModelPages(std::size_t bytes);
void unmapModelPages(void* place, std::size_t bytes);

}  // namespace voran

#endif  // VORAN_DRIVER_STARTUP_H_
