// The kernel of engine/wide_moves.h: one template over the number of lanes,
// for the form files alone (the baseline's wide_moves.cc, and the wide forms
// of wide_moves_forms.h).
//
// As with engine/bit_moves_kernel.h, each wide form file includes this header
// inside a region compiled for its own instruction set (a target pragma),
// having included everything this header includes before it, so that every
// function here is compiled for that instruction set alone and no inline
// function of another header is; everything here has internal linkage.
#ifndef VORAN_ENGINE_WIDE_MOVES_KERNEL_H_
#define VORAN_ENGINE_WIDE_MOVES_KERNEL_H_

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/model.h"
#include "engine/wide_moves.h"
#include "engine/wide_recursion.h"
#include "runtime/single_rounding.h"

namespace voran {
namespace {

// The thresholds of runtime/single_rounding.h on a whole double's magnitude,
// in 64-bit lanes.
constexpr std::int64_t kWideMagnitudeMask = static_cast<std::int64_t>(~kDoubleSignBit);
constexpr std::int64_t kWideBelowMask = static_cast<std::int64_t>(kBelowSingleMask);
constexpr std::int64_t kWideHalfway = static_cast<std::int64_t>(kHalfwayBelowSingle);
constexpr std::int64_t kWideNormal = static_cast<std::int64_t>(kSmallestNormalSingleBits);
constexpr std::int64_t kWideMayOverflow =
    static_cast<std::int64_t>(std::uint64_t{kMayOverflowHigh} << 32);

// Vectors of W lanes: doubles and their 64-bit integers, as many floats and
// 32-bit integers, and bytes. (A class template: GCC takes a dependent vector
// size there, not on a function template's own typedef.)
template <int W>
struct WideLanes {
  typedef double Doubles __attribute__((vector_size(8 * W)));
  typedef std::int64_t Ints __attribute__((vector_size(8 * W)));
  typedef float Floats __attribute__((vector_size(4 * W)));
  typedef std::int32_t Ints32 __attribute__((vector_size(4 * W)));
  typedef std::uint8_t Bytes __attribute__((vector_size(W)));
  // The doubles as 32-bit halves, low (even) and high (odd).
  typedef std::int32_t Words __attribute__((vector_size(8 * W)));
};

// The same thresholds on the two 32-bit halves of a double, as bitSumKind
// tests them (exactly the same rule: the high-half thresholds have low halves
// of zero, and the halfway bits lie in the low half).
constexpr std::int32_t kWideBelowMaskLow = static_cast<std::int32_t>(kBelowSingleMask);
constexpr std::int32_t kWideHalfwayLow = static_cast<std::int32_t>(kHalfwayBelowSingle);
constexpr std::int32_t kWideNormalHigh = static_cast<std::int32_t>(kSmallestNormalHigh);
constexpr std::int32_t kWideMayOverflowHigh = static_cast<std::int32_t>(kMayOverflowHigh);
static_assert(kBelowSingleMask <= 0xFFFFFFFFu &&
              kSmallestNormalSingleBits == std::uint64_t{kSmallestNormalHigh} << 32);

// The low and the high halves of W doubles.
template <int W>
[[gnu::always_inline]] inline typename WideLanes<W>::Ints32 lowHalves(
    const typename WideLanes<W>::Words& words) {
  if constexpr (W == 4) {
    return __builtin_shufflevector(words, words, 0, 2, 4, 6);
  } else {
    return __builtin_shufflevector(words, words, 0, 2, 4, 6, 8, 10, 12, 14);
  }
}

template <int W>
[[gnu::always_inline]] inline typename WideLanes<W>::Ints32 highHalves(
    const typename WideLanes<W>::Words& words) {
  if constexpr (W == 4) {
    return __builtin_shufflevector(words, words, 1, 3, 5, 7);
  } else {
    return __builtin_shufflevector(words, words, 1, 3, 5, 7, 9, 11, 13, 15);
  }
}

template <typename V>
[[gnu::always_inline]] inline V loadLanes(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <int W, typename V>
[[gnu::always_inline]] inline bool anyLane(const V& v) {
  std::int64_t any = 0;
  for (int k = 0; k < W; ++k) any |= v[k];
  return any != 0;
}

// valueWideBlock, W consecutive states at a time (s - 1 a multiple of W).
// Their moves in the order of the move-by-move statements: staying, then
// entering the partial state of each bit b clear in s - 1 and enterable, b
// ascending. For the bits below W the bit differs between the lanes, and the
// lanes that hold it take no part in the move (their cash flows and sums are
// computed, never chosen nor tested); from W on it is the same for every
// lane, and a vector that holds it has no such move.
//
// The sums' marks are tested either on the doubles' 64-bit lanes or, with
// kHalves, on their 32-bit halves, for the instruction sets that compare
// 32-bit integers only (SSE2).
template <int W, bool kHalves>
[[gnu::always_inline]] inline bool valueWideBlockLanes(const WideBlock& block, bool& anyAgain) {
  using Doubles = typename WideLanes<W>::Doubles;
  using Ints = typename WideLanes<W>::Ints;
  using Floats = typename WideLanes<W>::Floats;
  using Ints32 = typename WideLanes<W>::Ints32;
  using Bytes = typename WideLanes<W>::Bytes;
  using Words = typename WideLanes<W>::Words;
  constexpr int kLaneBits = W == 4 ? 2 : 3;
  static_assert(W == 1 << kLaneBits);

  const int partials = block.partials;
  const int lowBits = block.lowBits;
  const std::uint32_t count = 1u << lowBits;
  // The lanes of the states with bit b clear, b below W, in both widths.
  Ints32 lane;
  for (int k = 0; k < W; ++k) lane[k] = k;
  Ints clearWide[kLaneBits];
  Ints32 clear[kLaneBits];
  for (int b = 0; b < kLaneBits; ++b) {
    clear[b] = reinterpret_cast<Ints32>((lane & (1 << b)) == 0);
    clearWide[b] = __builtin_convertvector(clear[b], Ints);
  }
  const Ints everyLane = Ints{} - 1;
  const Ints32 everyLane32 = Ints32{} - 1;
  const Doubles discount = Doubles{} + block.discount;
  const Floats sentinel = Floats{} + kNoMoveValue;
  Ints huge = Ints{};
  Ints marked = Ints{};
  Ints32 huge32 = Ints32{};
  Ints32 marked32 = Ints32{};
  for (std::uint32_t low = 0; low < count; low += W) {
    const std::uint32_t bits = block.base | low;
    const Floats revenue = loadLanes<Floats>(block.revenue + low);
    const Doubles wideRevenue = __builtin_convertvector(revenue, Doubles);
    Floats bestValue = sentinel;
    Ints32 best = Ints32{} + kWideNoMove;
    Ints marks = Ints{};
    Ints32 marks32 = Ints32{};
    // One move of every lane of `lanes` (-1) with cash flow `profit`, to the
    // states successor .. successor + W - 1.
    auto move = [&](const Doubles& profit, std::uint32_t successor, std::int32_t decision,
                    const Ints& lanes, const Ints32& lanes32) __attribute__((always_inline)) {
      const Floats nextValue = loadLanes<Floats>(block.next + successor);
      const Doubles sum = profit * discount + __builtin_convertvector(nextValue, Doubles);
      const Floats value = __builtin_convertvector(sum, Floats);
      const Ints32 better = reinterpret_cast<Ints32>(value > bestValue) & lanes32;
      bestValue = better ? value : bestValue;
      best = better ? Ints32{} + decision : best;
      if constexpr (kHalves) {
        const Words words = reinterpret_cast<Words>(sum);
        const Ints32 lowWords = lowHalves<W>(words);
        const Ints32 highWords = highHalves<W>(words) & 0x7FFFFFFF;
        marks32 |=
            (((lowWords & kWideBelowMaskLow) == kWideHalfwayLow) | (highWords < kWideNormalHigh)) &
            lanes32;
        huge32 |= (highWords >= kWideMayOverflowHigh) & lanes32;
      } else {
        const Ints sumBits = reinterpret_cast<Ints>(sum);
        const Ints magnitude = sumBits & kWideMagnitudeMask;
        marks |= (reinterpret_cast<Ints>((sumBits & kWideBelowMask) == kWideHalfway) |
                  reinterpret_cast<Ints>(magnitude < kWideNormal)) &
                 lanes;
        huge |= reinterpret_cast<Ints>(magnitude >= kWideMayOverflow) & lanes;
      }
    };
    // Entering the partial state of bit b, in the lanes of `lanes`.
    auto enter = [&](int b, const Ints& lanes, const Ints32& lanes32)
        __attribute__((always_inline)) {
      const int entered = partials - b;
      // blockEntryCost, lane by lane.
      const Floats high = Floats{} + block.highCost[entered];
      const Floats lowest = loadLanes<Floats>(block.lowCost + (entered << lowBits) + low);
      const Floats cost = high > lowest ? lowest : high;
      // subtractEntryCost: the difference in double rounded to single
      // precision is the store's (engine/wide_moves.h says why), unless it
      // may overflow.
      const Doubles difference = wideRevenue - __builtin_convertvector(cost, Doubles);
      if constexpr (kHalves) {
        const Ints32 highWords = highHalves<W>(reinterpret_cast<Words>(difference)) & 0x7FFFFFFF;
        huge32 |= (highWords >= kWideMayOverflowHigh) & lanes32;
      } else {
        const Ints magnitude = reinterpret_cast<Ints>(difference) & kWideMagnitudeMask;
        huge |= reinterpret_cast<Ints>(magnitude >= kWideMayOverflow) & lanes;
      }
      const Floats profit = __builtin_convertvector(difference, Floats);
      move(__builtin_convertvector(profit, Doubles), bits + (1u << b), entered, lanes, lanes32);
    };
    move(wideRevenue, bits, kWideStay, everyLane, everyLane32);
#pragma GCC unroll 3
    for (int b = 0; b < kLaneBits; ++b) {
      if ((block.enterable >> b & 1) != 0) enter(b, clearWide[b], clear[b]);
    }
    // From bit W on, the bits clear in s - 1, ascending.
    for (std::uint32_t rest = ~bits & block.enterable & ~((1u << kLaneBits) - 1); rest != 0;
         rest &= rest - 1) {
      enter(std::countr_zero(rest), everyLane, everyLane32);
    }
    const Bytes decisions = __builtin_convertvector(best, Bytes);
    Bytes again;
    if constexpr (kHalves) {
      again = __builtin_convertvector(marks32, Bytes);
      marked32 |= marks32;
    } else {
      again = __builtin_convertvector(marks, Bytes);
    }
    std::memcpy(block.value + low, &bestValue, sizeof bestValue);
    std::memcpy(block.decision + low, &decisions, sizeof decisions);
    std::memcpy(block.again + low, &again, sizeof again);
    marked |= marks;
  }
  anyAgain = anyLane<W>(marked) || anyLane<W>(marked32);
  return !anyLane<W>(huge) && !anyLane<W>(huge32);
}

}  // namespace
}  // namespace voran

#endif  // VORAN_ENGINE_WIDE_MOVES_KERNEL_H_
