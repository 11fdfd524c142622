#include "engine/move_values.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/model.h"
#include "runtime/single_rounding.h"

namespace voran {

int valueStatesQuickly(const SuccessorTable& successors, int first, int states,
                       const double* profit, double discount, const float* nextValues,
                       float* bestValues, float* bestStates) {
  // The rule and its thresholds are those of runtime/single_rounding.h:
  // every sum must be at least the smallest normal float in magnitude, below
  // the first that overflows, and no halfway point.
  constexpr std::uint64_t kNormal = kSmallestNormalSingleBits;
  constexpr std::uint64_t kOverflow = kOverflowSingleBits;
  const Move* const moves = successors.moves.data();
  for (int s = first; s <= states; ++s) {
    float bestValue = kNoMoveValue;
    int bestState = 0;
    // The largest magnitude past the smallest normal float (wrapping below
    // it), and the smallest of the sums' bits 0..28 compared with a halfway
    // point's 1000...0 (0 when one of them is such a point).
    std::uint64_t range = 0;
    std::uint64_t halfway = ~std::uint64_t{0};
    const int end = successors.firstMove[s + 1];
    for (int k = successors.firstMove[s]; k < end; ++k) {
      const int successor = moves[k].successor;
      const double sum = profit[k] * discount + static_cast<double>(nextValues[successor]);
      const std::uint64_t bits = std::bit_cast<std::uint64_t>(sum);
      range = std::max(range, (bits & ~kDoubleSignBit) - kNormal);
      halfway = std::min(halfway, (bits ^ kHalfwayBelowSingle) << (64 - kBelowSingleBits));
      const float moveValue = static_cast<float>(sum);
      // A branch, not selections: measured faster (BM_Recursion), though
      // which move is best is data.
      if (moveValue > bestValue) {
        bestValue = moveValue;
        bestState = successor;
      }
    }
    if (range >= kOverflow - kNormal || halfway == 0) [[unlikely]] {
      return s;
    }
    bestValues[s] = bestValue;
    bestStates[s] = static_cast<float>(bestState);
  }
  return states + 1;
}

}  // namespace voran
