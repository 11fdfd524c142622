#include "runtime/arithmetic_mode.h"

#include <fenv.h>
#include <fpu_control.h>

#include "runtime/run_error.h"

namespace voran {

ArithmeticScope::ArithmeticScope() {
  fpu_control_t word;
  _FPU_GETCW(word);
  savedControlWord = word;
  savedRounding = fegetround();
  savedPendingFault = pendingFault;
  pendingFault = 0;

  word = (word & ~(_FPU_EXTENDED | _FPU_DOUBLE | _FPU_SINGLE)) | _FPU_EXTENDED;
  word = (word & ~(_FPU_RC_DOWN | _FPU_RC_UP | _FPU_RC_ZERO)) | _FPU_RC_NEAREST;
  word |= _FPU_MASK_IM | _FPU_MASK_DM | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;
  _FPU_SETCW(word);
  // The SSE unit rounds the conversions to float the same way.
  fesetround(FE_TONEAREST);
}

ArithmeticScope::~ArithmeticScope() {
  fpu_control_t word = savedControlWord;
  _FPU_SETCW(word);
  fesetround(savedRounding);
  pendingFault = savedPendingFault;
}

}  // namespace voran
