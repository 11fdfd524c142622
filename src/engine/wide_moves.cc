// The baseline form of engine/wide_moves.h, four states at a time in the
// vectors of every processor of the architecture (SSE2, NEON), and the
// choice of form.
#include "engine/wide_moves.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/model.h"
#include "engine/wide_moves_forms.h"
#include "engine/wide_moves_kernel.h"
#include "engine/wide_recursion.h"
#include "runtime/single_rounding.h"

namespace voran {

bool valueWideBlock(const WideBlock& block, bool& anyAgain, VectorForm form) {
#if defined(__x86_64__)
  if (form == VectorForm::kAvx512 && block.lowBits >= 3) {
    return valueWideBlockAvx512(block, anyAgain);
  }
  if (form != VectorForm::kBaseline) return valueWideBlockAvx2(block, anyAgain);
#else
  (void)form;
#endif
  return valueWideBlockLanes<4>(block, anyAgain);
}

}  // namespace voran
