#include "runtime/arithmetic_mode.h"

#include "runtime/run_error.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#elif !defined(__aarch64__)
#include <cfenv>
#endif

namespace voran {

namespace {

// The rounding field of the processor's own floating-point control register,
// read and written directly on the two processors the system is built for:
// the C library's functions for it live in the maths library, which voran
// would otherwise load for these two calls alone. The scope's functions are
// out of line, so no arithmetic moves across them.
#if defined(__x86_64__)
// MXCSR bits 13-14; 0 is to nearest.
constexpr unsigned kRoundingField = 0x6000;
unsigned readRounding() { return _mm_getcsr() & kRoundingField; }
void writeRounding(unsigned rounding) { _mm_setcsr((_mm_getcsr() & ~kRoundingField) | rounding); }
constexpr unsigned kToNearest = 0;
#elif defined(__aarch64__)
// FPCR bits 22-23; 0 is to nearest.
constexpr unsigned long kRoundingField = 0xC00000;
unsigned long readControl() {
  unsigned long control;
  asm volatile("mrs %0, fpcr" : "=r"(control));
  return control;
}
unsigned readRounding() { return static_cast<unsigned>(readControl() & kRoundingField); }
void writeRounding(unsigned rounding) {
  const unsigned long control = (readControl() & ~kRoundingField) | rounding;
  asm volatile("msr fpcr, %0" : : "r"(control));
}
constexpr unsigned kToNearest = 0;
#else
unsigned readRounding() { return static_cast<unsigned>(std::fegetround()); }
void writeRounding(unsigned rounding) { std::fesetround(static_cast<int>(rounding)); }
constexpr unsigned kToNearest = FE_TONEAREST;
#endif

}  // namespace

ArithmeticScope::ArithmeticScope() {
  savedRounding = readRounding();
  savedPendingFault = pendingFault;
  pendingFault = 0;
  writeRounding(kToNearest);
}

ArithmeticScope::~ArithmeticScope() {
  writeRounding(savedRounding);
  pendingFault = savedPendingFault;
}

}  // namespace voran
