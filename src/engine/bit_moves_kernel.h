// The kernel of the wide vector forms of the later periods by partial state
// (engine/bit_moves_forms.h): one template over the number of lanes, for the
// form files alone.
//
// Each form file includes this header inside a region compiled for its own
// instruction set (a target pragma), having included everything this header
// includes before it: every function here is then compiled for that
// instruction set alone, lambdas and templates included. A target attribute
// on the form's function alone would not do: GCC splits a template's wide
// vector operations for the baseline before inlining it, one lane at a time.
// Everything here has internal linkage, so no copy compiled for one
// instruction set can stand in for another at link time.
#ifndef VORAN_ENGINE_BIT_MOVES_KERNEL_H_
#define VORAN_ENGINE_BIT_MOVES_KERNEL_H_

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/bit_moves.h"
#include "engine/model.h"
#include "runtime/single_rounding.h"

namespace voran {
namespace {

// The thresholds of runtime/single_rounding.h on a whole double's
// magnitude, as 64-bit lanes test them: exactly bitSumKind's rule on the two
// halves, since the high-half thresholds have low halves of zero.
constexpr std::int64_t kMagnitudeMask = static_cast<std::int64_t>(~kDoubleSignBit);
constexpr std::int64_t kBelowMask = static_cast<std::int64_t>(kBelowSingleMask);
constexpr std::int64_t kHalfway = static_cast<std::int64_t>(kHalfwayBelowSingle);
constexpr std::int64_t kNormal =
    static_cast<std::int64_t>(std::uint64_t{kSmallestNormalHigh} << 32);
constexpr std::int64_t kMayOverflow =
    static_cast<std::int64_t>(std::uint64_t{kMayOverflowHigh} << 32);
static_assert(kNormal == static_cast<std::int64_t>(kSmallestNormalSingleBits));

// Vectors of W lanes: doubles and their 64-bit integers, and as many floats
// and 32-bit integers. (A class template: GCC takes a dependent vector size
// there, not on a function template's own typedef.)
template <int W>
struct Lanes {
  typedef double Doubles __attribute__((vector_size(8 * W)));
  typedef std::int64_t Ints __attribute__((vector_size(8 * W)));
  typedef float Floats __attribute__((vector_size(4 * W)));
  typedef std::int32_t Ints32 __attribute__((vector_size(4 * W)));
};

// The kernel of W states at a time, always inlined into its form's
// function.
//
// One pass over the states, a vector of W consecutive states (s - 1 a
// multiple of W) at a time, their moves in ascending order of successor:
// staying, then each bit b clear in s - 1, entering s + 2^b. For the bits
// below W the bit differs between the lanes, and the lanes that hold it take
// no part in the move (their profits are 0 and never chosen); from W on it
// is the same for every lane, and a vector that holds it has no such move.
// Each move is valued as the baseline values it: the double sum of its
// product and the next value, rounded to single precision, and taken when
// strictly greater than the best so far; the sums' marks are tested on the
// doubles' 64-bit lanes, the best values and moves kept in the floats' 32-bit
// lanes. This is the loop over the states, on the next values as doubles
// (next[1..states + W]); each sum is tested for overflow when kTestOverflow,
// and none can overflow otherwise.
template <int W, bool kTestOverflow>
[[gnu::always_inline]] inline bool valueStatesWide(const BitMoves& moves, double discount,
                                                   const double* next, float* bestValues,
                                                   float* bestStates, std::int32_t* again,
                                                   bool& anyAgain) {
  using Doubles = typename Lanes<W>::Doubles;
  using Ints = typename Lanes<W>::Ints;
  using Floats = typename Lanes<W>::Floats;
  using Ints32 = typename Lanes<W>::Ints32;
  constexpr int kLaneBits = W == 4 ? 2 : 3;
  static_assert(W == 1 << kLaneBits);
  const int states = moves.states;

  // The lanes of the states with bit b clear, b below W, in both widths.
  Ints32 lane;
  for (int k = 0; k < W; ++k) lane[k] = k;
  Ints clearWide[kLaneBits];
  Ints32 clear[kLaneBits];
  for (int b = 0; b < kLaneBits; ++b) {
    clear[b] = reinterpret_cast<Ints32>((lane & (1 << b)) == 0);
    clearWide[b] = __builtin_convertvector(clear[b], Ints);
  }
  // 2^b in every lane, the step to the successor of bit b.
  Floats steps[kMaxPartialState];
  for (int b = 0; b < kMaxPartialState; ++b) steps[b] = Floats{} + static_cast<float>(1 << b);
  const Floats laneNumber = __builtin_convertvector(lane, Floats);
  const Doubles wideDiscount = Doubles{} + discount;
  const Floats sentinel = Floats{} + kNoMoveValue;
  const Ints everyLane = Ints{} - 1;
  const Ints32 everyLane32 = Ints32{} - 1;
  // The profits of each bit, held here: the stores of the rows below could
  // alias the vectors' own pointers, which would be read again every move.
  const double* const stay = moves.stay.data();
  const double* enter[kMaxPartialState];
  for (int b = 0; b < moves.partials; ++b) enter[b] = moves.enter[b].data();
  // The next values as the moves of bit b read them: those of s + 2^b.
  const double* nextOf[kMaxPartialState];
  for (int b = 0; b < moves.partials; ++b) nextOf[b] = next + (1 << b);
  // A value no move's value can beat: held by the lanes that take no part
  // in a move, so that no lane mask enters the comparison.
  const Floats unbeaten = Floats{} + INFINITY;
  // The smallest normal float: a magnitude below it, as a double (the same
  // order as its bits, NaN below nothing), needs the state valued again.
  const Doubles normal = Doubles{} + std::bit_cast<double>(kNormal);
  // The bits of the partial states from W on.
  const std::uint32_t highBits = ((std::uint32_t{1} << moves.partials) - 1) & ~(W - 1u);
  Ints huge = Ints{};
  Ints marked = Ints{};
  for (int s = 1; s <= states; s += W) {
    Floats bestValue = sentinel;
    // The successor of the best move less s and the lane number (its 2^b,
    // 0 for staying), or -1 while no move has beaten the sentinel.
    Floats bestStep = Floats{} - 1;
    Ints marks = Ints{};
    Ints big = Ints{};
    // One move of every lane of `lanes` (-1): the states s + step on.
    auto move = [&](const double* profit, const double* successorNext, const Floats& wideStep,
                    const Ints& lanes, const Ints32& lanes32) __attribute__((always_inline)) {
      Doubles profits;
      Doubles nexts;
      std::memcpy(&profits, profit + s, sizeof profits);
      std::memcpy(&nexts, successorNext + s, sizeof nexts);
      const Doubles sum = profits * wideDiscount + nexts;
      const Floats value = __builtin_convertvector(sum, Floats);
      const Ints32 better = value > (lanes32 ? bestValue : unbeaten);
      bestValue = better ? value : bestValue;
      bestStep = better ? wideStep : bestStep;
      const Ints bits = reinterpret_cast<Ints>(sum);
      const Ints magnitude = bits & kMagnitudeMask;
      marks |= (reinterpret_cast<Ints>((bits & kBelowMask) == kHalfway) |
                reinterpret_cast<Ints>(reinterpret_cast<Doubles>(magnitude) < normal)) &
               lanes;
      if constexpr (kTestOverflow) {
        big |= reinterpret_cast<Ints>(magnitude >= kMayOverflow) & lanes;
      }
    };
    move(stay, next, Floats{}, everyLane, everyLane32);
#pragma GCC unroll 3
    for (int b = 0; b < kLaneBits; ++b) {
      move(enter[b], nextOf[b], steps[b], clearWide[b], clear[b]);
    }
    // The bits from W on that are clear in s - 1, lowest first.
    for (std::uint32_t bits = ~static_cast<std::uint32_t>(s - 1) & highBits; bits != 0;
         bits &= bits - 1) {
      const int b = std::countr_zero(bits);
      move(enter[b], nextOf[b], steps[b], everyLane, everyLane32);
    }
    // The successors are whole numbers up to 256, exact in a float; 0 where
    // no move beat the sentinel.
    const Floats successors =
        bestStep < 0 ? Floats{} : laneNumber + static_cast<float>(s) + bestStep;
    const Ints32 marks32 = __builtin_convertvector(marks, Ints32);
    std::memcpy(bestValues + s, &bestValue, sizeof bestValue);
    std::memcpy(bestStates + s, &successors, sizeof successors);
    std::memcpy(again + s, &marks32, sizeof marks32);
    huge |= big;
    marked |= marks;
  }
  std::int64_t anyHuge = 0;
  std::int64_t anyMarked = 0;
  for (int k = 0; k < W; ++k) {
    anyHuge |= huge[k];
    anyMarked |= marked[k];
  }
  anyAgain = anyMarked != 0;
  return anyHuge == 0;
}

// The kernel's period: the next values converted, and the loop over the
// states with the overflow test of each sum only where sumsMayOverflow says
// that one may overflow.
template <int W>
[[gnu::always_inline]] inline bool valuePeriodWide(const BitMoves& moves, double discount,
                                                   const float* nextValues, float* bestValues,
                                                   float* bestStates, std::int32_t* again,
                                                   bool& anyAgain) {
  using Doubles = typename Lanes<W>::Doubles;
  using Floats = typename Lanes<W>::Floats;
  using Ints32 = typename Lanes<W>::Ints32;
  const int states = moves.states;
  // The next period's values as doubles, converted once for all their
  // moves, and room past the last state for the lanes of no move; and the
  // largest of their magnitudes, as float bits.
  double next[kMaxState + 1 + W];
  Ints32 largest = Ints32{};
  for (int s = 1; s <= states; s += W) {
    Floats floats;
    std::memcpy(&floats, nextValues + s, sizeof floats);
    const Ints32 magnitude = reinterpret_cast<Ints32>(floats) & 0x7FFFFFFF;
    largest = magnitude > largest ? magnitude : largest;
    const Doubles doubles = __builtin_convertvector(floats, Doubles);
    std::memcpy(next + s, &doubles, sizeof doubles);
  }
  for (int s = states + 1; s <= states + W; ++s) next[s] = 0;
  std::int32_t largestNext = 0;
  for (int k = 0; k < W; ++k) largestNext = largest[k] > largestNext ? largest[k] : largestNext;
  if (sumsMayOverflow(moves.largestProfitBits, discount, static_cast<std::uint32_t>(largestNext))) {
    return valueStatesWide<W, true>(moves, discount, next, bestValues, bestStates, again, anyAgain);
  }
  return valueStatesWide<W, false>(moves, discount, next, bestValues, bestStates, again, anyAgain);
}

}  // namespace
}  // namespace voran

#endif  // VORAN_ENGINE_BIT_MOVES_KERNEL_H_
