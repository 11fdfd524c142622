// The machine's memory on Windows, as the system counts it.
#include <windows.h>

#include "driver/wide_run.h"

namespace voran {

std::uint64_t physicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return status.ullTotalPhys;
}

}  // namespace voran
