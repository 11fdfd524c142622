#include <windows.h>

#include "driver/startup.h"

namespace voran {

// A standard handle that is missing stays missing: files are opened as
// handles of their own, never in its place, and a write to it fails
// harmlessly. There are no signals for a failed write: WriteFile reports it.
// The system's error boxes (a drive not ready, a missing medium) would wait
// for a person; the call fails at once instead and the run stops with its
// number.
void prepareProcess() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

// Committed pages are zeroed by the system. A refusal is null, as malloc's.
void* mapModelPages(std::size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void unmapModelPages(void* place, std::size_t) {
  if (place != nullptr) VirtualFree(place, 0, MEM_RELEASE);
}

}  // namespace voran
