/*
 * Finds the cheapest cost of entering a partial state, for one state directly or for a block of
 * states with the scan split in two. prepareWideEntryBlocks runs first, since it sets the counts
 * that startWideEntryBlock reads. The latter then refills highCost for each block, while the low
 * tables stay unchanged.
 */
#include "engine/wide_entry_costs.h"

#include <limits>

namespace voran {

namespace {

bool entered(std::uint32_t bits, int partials, int j) { return (bits >> (partials - j) & 1) != 0; }

}  // namespace

float wideEntryCost(const WideModel& model, int partials, std::uint32_t bits, int i, int& via) {
  via = 0;
  if (entered(bits, partials, i)) return 0;
  float cost = model.entryCost.v[1][i];
  for (int j = 1; j <= partials; ++j) {
    if (!entered(bits, partials, j) || j == i) continue;
    const float viaCost = model.viaCost.v[j][i];
    if (cost > viaCost) {
      cost = viaCost;
      via = j;
    }
  }
  return cost;
}

void prepareWideEntryBlocks(const WideModel& model, int partials, WideEntryBlocks& blocks) {
  blocks.partials = partials;
  // With 12 partial states this gives 10 low and 2 high; with 7, all are low and one block covers
  // every state.
  blocks.lowBits = partials < kWideMaxLowBits ? partials : kWideMaxLowBits;
  const int low = blocks.lowBits;
  const int high = partials - low;
  constexpr std::size_t kRow = kWideMaxPartialState + 1;
  // Infinity never beats a finite high cost in blockEntryCost, so a combination with nothing
  // entered leaves highCost to decide.
  blocks.lowCost.assign((std::size_t{1} << low) * kRow, std::numeric_limits<float>::infinity());
  for (std::uint32_t m = 0; m < (1u << low); ++m) {
    float* row = &blocks.lowCost[m * kRow];
    for (int i = 1; i <= partials; ++i) {
      // Low partial states H + 1..N in ascending order: bits L - 1 down to 0.
      for (int j = high + 1; j <= partials; ++j) {
        if ((m >> (partials - j) & 1) == 0 || j == i) continue;
        if (row[i] > model.viaCost.v[j][i]) row[i] = model.viaCost.v[j][i];
      }
    }
  }
  blocks.lowCostByPartial.assign(kRow << low, std::numeric_limits<float>::infinity());
  for (std::uint32_t m = 0; m < (1u << low); ++m) {
    for (std::size_t i = 0; i < kRow; ++i) {
      blocks.lowCostByPartial[(i << low) + m] = blocks.lowCost[m * kRow + i];
    }
  }
}

void startWideEntryBlock(const WideModel& model, std::uint32_t high, WideEntryBlocks& blocks) {
  const int partials = blocks.partials;
  const int highCount = partials - blocks.lowBits;
  // The low bits stay zero, and only j up to highCount is tested: with 12 partial states and high
  // = 2, bits is 2048, so j = 1 is entered and j = 2 is not.
  const std::uint32_t bits = high << blocks.lowBits;
  for (int i = 1; i <= partials; ++i) {
    float cost = model.entryCost.v[1][i];
    for (int j = 1; j <= highCount; ++j) {
      if (!entered(bits, partials, j) || j == i) continue;
      if (cost > model.viaCost.v[j][i]) cost = model.viaCost.v[j][i];
    }
    // Also stored for an i already entered, where it does not apply: wideEntryCost gives 0 there.
    blocks.highCost[i] = cost;
  }
}

}  // namespace voran
