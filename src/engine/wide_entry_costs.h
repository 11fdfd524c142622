// The cheapest cost of entering a partial state from a state of a wide model,
// derived where it is needed instead of held for all 2^N states: the base
// cost, or the cost via an entered partial state when strictly cheaper, the
// smallest such partial state winning a tie (the rule of entry_costs.h).
//
// The scan over the entered partial states j in ascending order keeps the
// first of the smallest costs it meets. The first of the smallest of a list
// is the first of the smallest of two halves of it, taken in order, with the
// second half's winning only when strictly smaller. So the scan splits at a
// fixed bit: partial states 1..H (the high bits of s - 1) are scanned once
// per block of 2^L states that share them, and partial states H + 1..N (the
// low L bits) come from a table of every low combination, built once.
#ifndef VORAN_ENGINE_WIDE_ENTRY_COSTS_H_
#define VORAN_ENGINE_WIDE_ENTRY_COSTS_H_

#include <cstdint>
#include <vector>

#include "engine/wide_model.h"

namespace voran {

// The rule itself for state s (s - 1 = `bits`, partial state i at bit N - i):
// entryCost(s, i), and in `via` entryVia(s, i) (0: the base cost). A partial
// state entered in s costs 0 with via 0.
float wideEntryCost(const WideModel& model, int partials, std::uint32_t bits, int i, int& via);

// At most 2^10 low combinations: a table of 86 KB that stays in cache (two,
// with its copy by partial state), and blocks of at most 1024 states.
inline constexpr int kWideMaxLowBits = 10;

// The split scan. REQUIRES: 0 <= partials <= kWideMaxPartialState.
struct WideEntryBlocks {
  int partials = 0;
  int lowBits = 0;  // L
  // For each combination m of the low bits and each partial state i, the
  // first of the smallest via costs of the entered low partial states (j != i),
  // +infinity when none is entered: lowCost[m * (kWideMaxPartialState + 1) + i].
  std::vector<float> lowCost;
  // The same by partial state, for the vector forms that read consecutive
  // combinations: lowCostByPartial[(i << L) + m].
  std::vector<float> lowCostByPartial;
  // For the current block: the base cost and the high partial states' via
  // costs scanned, by partial state.
  float highCost[kWideMaxPartialState + 1] = {};
};

void prepareWideEntryBlocks(const WideModel& model, int partials, WideEntryBlocks& blocks);

// Starts the block of states whose bits above the low L are `high`.
void startWideEntryBlock(const WideModel& model, std::uint32_t high, WideEntryBlocks& blocks);

// entryCost(s, i) for a partial state i not entered in s, s in the current
// block with low bits `low`.
inline float blockEntryCost(const WideEntryBlocks& blocks, std::uint32_t low, int i) {
  const float high = blocks.highCost[i];
  const float lowest = blocks.lowCost[low * (kWideMaxPartialState + 1) + static_cast<unsigned>(i)];
  return high > lowest ? lowest : high;
}

}  // namespace voran

#endif  // VORAN_ENGINE_WIDE_ENTRY_COSTS_H_
