// The arithmetic of one run on its thread. A run sets it up when it starts
// and gives it back when it ends: no fault pending, and the processor's own
// floating-point unit rounding to nearest (the quick paths of the extended
// type rely on IEEE double arithmetic rounding that way). Both are
// per-thread state, so runs on several threads do not disturb one another,
// and a caller's own rounding mode is the same after a run as before it.
#ifndef VORAN_RUNTIME_ARITHMETIC_MODE_H_
#define VORAN_RUNTIME_ARITHMETIC_MODE_H_

namespace voran {

struct ArithmeticScope {
  ArithmeticScope();
  ~ArithmeticScope();
  ArithmeticScope(const ArithmeticScope&) = delete;
  ArithmeticScope& operator=(const ArithmeticScope&) = delete;

  unsigned savedRounding;
  int savedPendingFault;
};

}  // namespace voran

#endif  // VORAN_RUNTIME_ARITHMETIC_MODE_H_
