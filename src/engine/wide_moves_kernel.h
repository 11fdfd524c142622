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

// Vectors of W lanes: doubles, as many floats and 32-bit integers, the
// doubles' 32-bit halves, and bytes. (A class template: GCC takes a dependent
// vector size there, not on a function template's own typedef.)
template <int W>
struct WideLanes {
  typedef double Doubles __attribute__((vector_size(8 * W)));
  typedef float Floats __attribute__((vector_size(4 * W)));
  typedef std::int32_t Ints32 __attribute__((vector_size(4 * W)));
  typedef std::int32_t Words __attribute__((vector_size(8 * W)));
  typedef std::uint8_t Bytes __attribute__((vector_size(W)));
};

// The thresholds of runtime/single_rounding.h on the two 32-bit halves of a
// double, as bitSumKind tests them: exactly the rule on the whole double, as
// the high-half thresholds have low halves of zero and the halfway bits lie
// in the low half. (Comparing 32-bit lanes is also what SSE2 can, and
// quicker than 64-bit lanes in the wider forms.)
constexpr std::int32_t kWideBelowMaskLow = static_cast<std::int32_t>(kBelowSingleMask);
constexpr std::int32_t kWideHalfwayLow = static_cast<std::int32_t>(kHalfwayBelowSingle);
constexpr std::int32_t kWideNormalHigh = static_cast<std::int32_t>(kSmallestNormalHigh);
constexpr std::int32_t kWideMayOverflowHigh = static_cast<std::int32_t>(kMayOverflowHigh);
static_assert(kBelowSingleMask <= 0xFFFFFFFFu &&
              kSmallestNormalSingleBits == std::uint64_t{kSmallestNormalHigh} << 32);

// The low and the high halves of W doubles: the even and the odd words on a
// processor that stores the low word first.
static_assert(std::endian::native == std::endian::little);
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
// REQUIRES: lowBits >= log2(W).
template <int W>
[[gnu::always_inline]] inline bool valueWideBlockLanes(const WideBlock& block, bool& anyAgain) {
  using Doubles = typename WideLanes<W>::Doubles;
  using Floats = typename WideLanes<W>::Floats;
  using Ints32 = typename WideLanes<W>::Ints32;
  using Words = typename WideLanes<W>::Words;
  using Bytes = typename WideLanes<W>::Bytes;
  constexpr int kLaneBits = W == 4 ? 2 : 3;
  static_assert(W == 1 << kLaneBits);

  const int partials = block.partials;
  const int lowBits = block.lowBits;
  const std::uint32_t count = 1u << lowBits;
  // The lanes of the states with bit b clear, b below W.
  Ints32 lane;
  for (int k = 0; k < W; ++k) lane[k] = k;
  Ints32 clear[kLaneBits];
  for (int b = 0; b < kLaneBits; ++b) clear[b] = reinterpret_cast<Ints32>((lane & (1 << b)) == 0);
  const Ints32 everyLane = Ints32{} - 1;
  const Doubles discount = Doubles{} + block.discount;
  const Floats sentinel = Floats{} + kNoMoveValue;
  Ints32 huge = Ints32{};
  Ints32 marked = Ints32{};
  for (std::uint32_t low = 0; low < count; low += W) {
    const std::uint32_t bits = block.base | low;
    const Floats revenue = loadLanes<Floats>(block.revenue + low);
    const Doubles wideRevenue = __builtin_convertvector(revenue, Doubles);
    Floats bestValue = sentinel;
    Ints32 best = Ints32{} + kWideNoMove;
    Ints32 marks = Ints32{};
    // One move of every lane of `lanes` (-1) with cash flow `profit`, to the
    // states successor .. successor + W - 1.
    auto move = [&](const Doubles& profit, std::uint32_t successor, std::int32_t decision,
                    const Ints32& lanes) __attribute__((always_inline)) {
      const Floats nextValue = loadLanes<Floats>(block.next + successor);
      const Doubles sum = profit * discount + __builtin_convertvector(nextValue, Doubles);
      const Floats value = __builtin_convertvector(sum, Floats);
      const Ints32 better = reinterpret_cast<Ints32>(value > bestValue) & lanes;
      bestValue = better ? value : bestValue;
      best = better ? Ints32{} + decision : best;
      const Words words = reinterpret_cast<Words>(sum);
      const Ints32 lowWords = lowHalves<W>(words);
      const Ints32 highWords = highHalves<W>(words) & 0x7FFFFFFF;
      marks |=
          (((lowWords & kWideBelowMaskLow) == kWideHalfwayLow) | (highWords < kWideNormalHigh)) &
          lanes;
      huge |= (highWords >= kWideMayOverflowHigh) & lanes;
    };
    // Entering the partial state of bit b, in the lanes of `lanes`.
    auto enter = [&](int b, const Ints32& lanes) __attribute__((always_inline)) {
      const int entered = partials - b;
      // blockEntryCost, lane by lane.
      const Floats high = Floats{} + block.highCost[entered];
      const Floats lowest = loadLanes<Floats>(block.lowCost + (entered << lowBits) + low);
      const Floats cost = high > lowest ? lowest : high;
      // subtractEntryCost: the difference in double rounded to single
      // precision is the store's (engine/wide_moves.h says why), unless it
      // may overflow.
      const Doubles difference = wideRevenue - __builtin_convertvector(cost, Doubles);
      const Ints32 highWords = highHalves<W>(reinterpret_cast<Words>(difference)) & 0x7FFFFFFF;
      huge |= (highWords >= kWideMayOverflowHigh) & lanes;
      const Floats profit = __builtin_convertvector(difference, Floats);
      move(__builtin_convertvector(profit, Doubles), bits + (1u << b), entered, lanes);
    };
    move(wideRevenue, bits, kWideStay, everyLane);
#pragma GCC unroll 3
    for (int b = 0; b < kLaneBits; ++b) {
      if ((block.enterable >> b & 1) != 0) enter(b, clear[b]);
    }
    // From bit W on, the bits clear in s - 1, ascending.
    for (std::uint32_t rest = ~bits & block.enterable & ~((1u << kLaneBits) - 1); rest != 0;
         rest &= rest - 1) {
      enter(std::countr_zero(rest), everyLane);
    }
    const Bytes decisions = __builtin_convertvector(best, Bytes);
    const Bytes again = __builtin_convertvector(marks, Bytes);
    std::memcpy(block.value + low, &bestValue, sizeof bestValue);
    std::memcpy(block.decision + low, &decisions, sizeof decisions);
    std::memcpy(block.again + low, &again, sizeof again);
    marked |= marks;
  }
  anyAgain = anyLane<W>(marked);
  return !anyLane<W>(huge);
}

}  // namespace
}  // namespace voran

#endif  // VORAN_ENGINE_WIDE_MOVES_KERNEL_H_
