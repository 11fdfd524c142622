#include "runtime/arithmetic_mode.h"

#include <cfenv>

#include "runtime/run_error.h"

namespace voran {

ArithmeticScope::ArithmeticScope() {
  savedRounding = std::fegetround();
  savedPendingFault = pendingFault;
  pendingFault = 0;
  std::fesetround(FE_TONEAREST);
}

ArithmeticScope::~ArithmeticScope() {
  std::fesetround(savedRounding);
  pendingFault = savedPendingFault;
}

}  // namespace voran
