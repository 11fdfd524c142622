// The arithmetic of one run on its thread. A run sets it up when it starts
// and gives it back when it ends: the x87 unit in extended precision with
// rounding to nearest and every exception masked (faults are detected by the
// operations themselves and recorded, never trapped), and no fault pending.
// Both are per-thread state, so runs on several threads do not disturb one
// another, and a caller's own floating-point mode is the same after a run as
// before it.
#ifndef VORAN_RUNTIME_ARITHMETIC_MODE_H_
#define VORAN_RUNTIME_ARITHMETIC_MODE_H_

namespace voran {

struct ArithmeticScope {
  ArithmeticScope();
  ~ArithmeticScope();
  ArithmeticScope(const ArithmeticScope&) = delete;
  ArithmeticScope& operator=(const ArithmeticScope&) = delete;

  unsigned short savedControlWord;
  int savedRounding;
  int savedPendingFault;
};

}  // namespace voran

#endif  // VORAN_RUNTIME_ARITHMETIC_MODE_H_
