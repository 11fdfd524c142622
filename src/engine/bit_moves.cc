#include "engine/bit_moves.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/bit_moves_forms.h"
#include "engine/four_lanes.h"
#include "engine/model.h"
#include "runtime/single_rounding.h"

namespace voran {

namespace {

// bitSumKind's rule (runtime/single_rounding.h) on the low and high 32-bit
// halves of four sums: lanes of -1 where a sum needs its state valued again
// (a halfway point, a zero, a subnormal) in `again`, and where it may
// overflow in the result.
Ints4 unusualSums(Doubles2 first, Doubles2 second, Ints4& again) {
  constexpr auto kBelowMask = static_cast<std::int32_t>(kBelowSingleMask);
  constexpr auto kHalfway = static_cast<std::int32_t>(kHalfwayBelowSingle);
  constexpr auto kNormalHigh = static_cast<std::int32_t>(kSmallestNormalHigh);
  constexpr auto kOverflowHigh = static_cast<std::int32_t>(kMayOverflowHigh);
  const Ints4 a = reinterpret_cast<Ints4>(first);
  const Ints4 b = reinterpret_cast<Ints4>(second);
  const Ints4 low = __builtin_shufflevector(a, b, 0, 2, 4, 6);
  const Ints4 high = __builtin_shufflevector(a, b, 1, 3, 5, 7) & 0x7FFFFFFF;
  again = (((low ^ kHalfway) & kBelowMask) == 0) | (high < kNormalHigh);
  return high >= kOverflowHigh;
}

// The best move so far of four consecutive states, with their marks and the
// lanes whose sums may overflow.
struct FourStates {
  Floats4 value;
  Floats4 state;
  Ints4 again;
  Ints4 huge;
};

// Four moves of states s .. s + 3 to `successors`, s + step .. s + step + 3,
// whose profits are profit[s .. s + 3], in the lanes of `lanes` (-1): the
// sums with the next values (as doubles, exactly the floats), their rounding,
// the strict test against the best so far, and the marks.
[[gnu::always_inline]] inline void fourMoves(const double* profit, const double* next,
                                             Doubles2 discount, int s, int step, Floats4 successors,
                                             Ints4 lanes, FourStates& four) {
  const Doubles2 first = loadDoubles(profit + s) * discount + loadDoubles(next + s + step);
  const Doubles2 second = loadDoubles(profit + s + 2) * discount + loadDoubles(next + s + step + 2);
  const Floats4 value =
      __builtin_shufflevector(__builtin_convertvector(first, Floats2),
                              __builtin_convertvector(second, Floats2), 0, 1, 2, 3);
  const Ints4 better = (value > four.value) & lanes;
  four.value = select(better, value, four.value);
  four.state = select(better, successors, four.state);
  Ints4 marks;
  const Ints4 huge = unusualSums(first, second, marks);
  four.again |= marks & lanes;
  four.huge |= huge & lanes;
}

}  // namespace

BitSumKind bitSumKind(double sum) {
  std::uint64_t bits;
  std::memcpy(&bits, &sum, sizeof bits);
  const auto low = static_cast<std::uint32_t>(bits);
  const auto high = static_cast<std::uint32_t>(bits >> 32) & 0x7FFFFFFFu;
  // The thresholds of runtime/single_rounding.h on the two halves; the high
  // half alone cannot tell the last ordinary sums below the overflow point
  // from it, nor a zero from a subnormal.
  if (high >= kMayOverflowHigh) return BitSumKind::kMayOverflow;
  if ((low & kBelowSingleMask) == kHalfwayBelowSingle || high < kSmallestNormalHigh) {
    return BitSumKind::kAgain;
  }
  return BitSumKind::kOrdinary;
}

bool sumsMayOverflow(std::uint64_t largestProfitBits, double discount,
                     std::uint32_t largestNextBits) {
  const double bound = std::bit_cast<double>(largestProfitBits) * std::fabs(discount) +
                       static_cast<double>(std::bit_cast<float>(largestNextBits));
  return bitSumKind(bound) == BitSumKind::kMayOverflow;
}

std::uint64_t largestProfitBitsOf(const BitMoves& moves) {
  std::uint64_t largest = 0;
  const auto take = [&largest](double profit) {
    largest = std::max(largest, profitMagnitudeBits(profit));
  };
  for (int s = 1; s <= moves.states; ++s) {
    take(moves.stay[s]);
    for (int b = 0; b < moves.partials; ++b) take(moves.enter[b][s]);
  }
  return largest;
}

std::uint64_t largestProfitBitsOf(const std::vector<float>& values) {
  constexpr std::uint32_t kMagnitude = 0x7FFFFFFF;
  std::uint32_t largest[4] = {0, 0, 0, 0};
  const std::size_t count = values.size();
  std::size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    for (int lane = 0; lane < 4; ++lane) {
      largest[lane] =
          std::max(largest[lane], std::bit_cast<std::uint32_t>(values[k + lane]) & kMagnitude);
    }
  }
  for (; k < count; ++k) {
    largest[0] = std::max(largest[0], std::bit_cast<std::uint32_t>(values[k]) & kMagnitude);
  }
  const std::uint32_t bits =
      std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3]));
  return profitMagnitudeBits(static_cast<double>(std::bit_cast<float>(bits)));
}

bool startBitMoves(const SuccessorTable& successors, int states, int partials, BitMoves& moves) {
  moves.partials = 0;
  if (!successors.binaryNumbering || partials < 2) return false;
  moves.states = states;
  // Every move of the binary numbering of these counts is kept before any
  // is read, and the other entries are never written.
  if (moves.zeroedStates != states || moves.zeroedPartials != partials) {
    moves.stay.assign(static_cast<std::size_t>(states) + 1, 0);
    for (int b = 0; b < partials; ++b) {
      moves.enter[b].assign(static_cast<std::size_t>(states) + 1, 0);
    }
    moves.zeroedStates = states;
    moves.zeroedPartials = partials;
  }
  moves.partials = partials;
  return true;
}

void collectBitMoves(const SuccessorTable& successors, const std::vector<float>& moveProfit,
                     int states, int partials, BitMoves& moves) {
  if (!startBitMoves(successors, states, partials, moves)) return;
  for (int s = 1; s <= states; ++s) {
    for (int k = successors.firstMove[s]; k < successors.firstMove[s + 1]; ++k) {
      keepBitMove(moves, s, successors.moves[k], moveProfit[k]);
    }
  }
  moves.largestProfitBits = largestProfitBitsOf(moveProfit);
}

namespace {

// The baseline form: two doubles to a vector, four states at a time.
bool valuePeriodByBitsBaseline(const BitMoves& moves, double discount, const float* nextValues,
                               float* bestValues, float* bestStates, std::int32_t* again,
                               bool& anyAgain) {
  const int states = moves.states;
  // The next period's values as doubles, converted once for all their moves.
  double next[kMaxState + 5];
  for (int s = 1; s <= states; s += 4) {
    const Floats4 floats = loadFloats(nextValues + s);
    const Doubles2 low =
        __builtin_convertvector(__builtin_shufflevector(floats, floats, 0, 1), Doubles2);
    const Doubles2 high =
        __builtin_convertvector(__builtin_shufflevector(floats, floats, 2, 3), Doubles2);
    std::memcpy(next + s, &low, sizeof low);
    std::memcpy(next + s + 2, &high, sizeof high);
  }
  // Room for the moves of bits 0 and 1 of the last four states, which lie
  // in lanes of no move.
  for (int s = states + 1; s <= states + 4; ++s) next[s] = 0;
  const Doubles2 wideDiscount = {discount, discount};
  const Floats4 sentinel = {kNoMoveValue, kNoMoveValue, kNoMoveValue, kNoMoveValue};
  const Floats4 four = {4, 4, 4, 4};
  const Ints4 everyLane = {-1, -1, -1, -1};
  Ints4 huge = {0, 0, 0, 0};
  Ints4 marked = {0, 0, 0, 0};
  // Four states at a time (s - 1 a multiple of 4): staying, the first move of
  // every state, against the sentinel; then bit 0, clear in lanes 0 and 2,
  // and bit 1, clear in lanes 0 and 1.
  Floats4 successors = {1, 2, 3, 4};
  for (int s = 1; s <= states; s += 4, successors += four) {
    FourStates best{sentinel, Floats4{0, 0, 0, 0}, Ints4{0, 0, 0, 0}, Ints4{0, 0, 0, 0}};
    fourMoves(moves.stay.data(), next, wideDiscount, s, 0, successors, everyLane, best);
    fourMoves(moves.enter[0].data(), next, wideDiscount, s, 1, successors + 1, Ints4{-1, 0, -1, 0},
              best);
    fourMoves(moves.enter[1].data(), next, wideDiscount, s, 2, successors + 2, Ints4{-1, -1, 0, 0},
              best);
    storeFloats(bestValues + s, best.value);
    storeFloats(bestStates + s, best.state);
    std::memcpy(again + s, &best.again, sizeof best.again);
    huge |= best.huge;
    marked |= best.again;
  }
  // Bits from 2 on: runs of 2^b states with the bit clear, four at a time.
  for (int b = 2; b < moves.partials; ++b) {
    const int step = 1 << b;
    const double* profit = moves.enter[b].data();
    for (int run = 1; run <= states; run += 2 * step) {
      successors = Floats4{0, 1, 2, 3} + static_cast<float>(run + step);
      for (int s = run; s < run + step; s += 4, successors += four) {
        FourStates best{loadFloats(bestValues + s), loadFloats(bestStates + s), Ints4{0, 0, 0, 0},
                        Ints4{0, 0, 0, 0}};
        std::memcpy(&best.again, again + s, sizeof best.again);
        fourMoves(profit, next, wideDiscount, s, step, successors, everyLane, best);
        storeFloats(bestValues + s, best.value);
        storeFloats(bestStates + s, best.state);
        std::memcpy(again + s, &best.again, sizeof best.again);
        huge |= best.huge;
        marked |= best.again;
      }
    }
  }
  const Ints4 anyMarked = marked | __builtin_shufflevector(marked, marked, 2, 3, 0, 1);
  anyAgain = (anyMarked[0] | anyMarked[1]) != 0;
  const Ints4 any = huge | __builtin_shufflevector(huge, huge, 2, 3, 0, 1);
  return (any[0] | any[1]) == 0;
}

}  // namespace

bool valuePeriodByBits(const BitMoves& moves, double discount, const float* nextValues,
                       float* bestValues, float* bestStates, std::int32_t* again, bool& anyAgain,
                       VectorForm form) {
#if defined(__x86_64__)
  if (form == VectorForm::kAvx512 && moves.partials >= 3) {
    return valuePeriodByBitsAvx512(moves, discount, nextValues, bestValues, bestStates, again,
                                   anyAgain);
  }
  if (form != VectorForm::kBaseline) {
    return valuePeriodByBitsAvx2(moves, discount, nextValues, bestValues, bestStates, again,
                                 anyAgain);
  }
#else
  (void)form;
#endif
  return valuePeriodByBitsBaseline(moves, discount, nextValues, bestValues, bestStates, again,
                                   anyAgain);
}

}  // namespace voran
