#include "engine/move_values.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/model.h"

namespace voran {

int valueStatesQuickly(const SuccessorTable& successors, int first, int states,
                       const double* profit, double discount, const float* nextValues,
                       float* bestValues, float* bestStates) {
  // Magnitudes of double sums: the smallest normal float, and the first sum
  // past the halfway point between the largest float and 2^128, where the
  // store overflows (the halfway point itself is caught as one).
  constexpr std::uint64_t kNormal = std::uint64_t{1023 - 126} << 52;
  constexpr std::uint64_t kOverflow = (std::uint64_t{1023 + 127} << 52 | 0xFFFFFF0000000) + 1;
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
      range = std::max(range, (bits & 0x7FFFFFFFFFFFFFFFu) - kNormal);
      halfway = std::min(halfway, (bits ^ 0x10000000u) << 35);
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
