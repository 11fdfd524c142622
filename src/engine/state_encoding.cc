#include "engine/state_encoding.h"

#include <bit>
#include <cstdint>

#include "engine/four_lanes.h"
#include "engine/solve_workspace.h"
#include "engine/whole_counts.h"
#include "runtime/counted_loop.h"
#include "runtime/power.h"
#include "runtime/table.h"

namespace voran {

void buildStateBitsByCountedLoops(Model& model) {
  const ModelParameters& p = model.parameters;
  // The walk itself, not the closed form: a non-integral N writes some column
  // twice and another never, and the table must show that.
  float weightIndex = 0;
  for (CountedLoop i{p.partialStateCount, 1, -1}; i.running(); i.advance(Stmt::kStateColumnLoop)) {
    float currentBit = 0;
    weightIndex = storeSum(weightIndex, 1);
    checkFault(Stmt::kWeightIndex);
    const float runPeriod =
        storeFloat(power(2, static_cast<Ext>(weightIndex) - 1, Stmt::kRunPeriod));
    checkFault(Stmt::kRunPeriod);
    float runLength = 0;
    for (CountedLoop s{1, p.stateCount, 1}; s.running(); s.advance(Stmt::kStateRowLoop)) {
      runLength = storeSum(runLength, 1);
      checkFault(Stmt::kRunLength);
      element(model.stateBit, s.counter, i.counter, Stmt::kWriteStateBit) = currentBit;
      // Both conditions are taken before either assignment: exactly one fires.
      const bool periodReached = runLength == runPeriod;
      const bool toZero = periodReached && currentBit == 1;
      const bool toOne = periodReached && currentBit == 0;
      if (toZero) {
        runLength = 0;
        currentBit = 0;
      }
      if (toOne) {
        runLength = 0;
        currentBit = 1;
      }
    }
  }
}

void buildStateBits(Model& model, const SolveWorkspace* workspace) {
  int states = 0;
  int partials = 0;
  if (!wholeCounts(model.parameters, states, partials)) {
    buildStateBitsByCountedLoops(model);
    return;
  }
  // The walk of a whole N cannot fault: it always gives the binary numbering.
  if (workspace != nullptr && takeBinaryStateTable(*workspace, model, states, partials)) return;
  // The same walk with integer counters. Its run length counts 1, 2, ... up
  // to the run period and starts again, so a column whose run period P is a
  // whole number of at least 1 holds ((s - 1) / P) mod 2 in row s, and one
  // whose period is never reached holds zeros. The period is computed as the
  // walk computes it, faults and all.
  float weightIndex = 0;
  for (int i = partials; i >= 1; --i) {
    weightIndex = storeSum(weightIndex, 1);
    checkFault(Stmt::kWeightIndex);
    const float runPeriod =
        storeFloat(power(2, static_cast<Ext>(weightIndex) - 1, Stmt::kRunPeriod));
    checkFault(Stmt::kRunPeriod);
    int period = 0;
    const bool reached = wholeNumberUpTo(runPeriod, kMaxState, period) && period >= 1;
    if (reached && std::has_single_bit(static_cast<unsigned>(period))) {
      // The period of every whole N: a shift instead of a division per row.
      const int shift = std::countr_zero(static_cast<unsigned>(period));
      for (int s = 1; s <= states; ++s) {
        model.stateBit.v[s][i] = static_cast<float>(((s - 1) >> shift) & 1);
      }
      continue;
    }
    for (int s = 1; s <= states; ++s) {
      model.stateBit.v[s][i] = reached ? static_cast<float>(((s - 1) / period) & 1) : 0.0f;
    }
  }
}

namespace {

// Row r at [8 r]: the eight bits of r, the most significant first, as the
// state table holds them. The row of state s of N partial states is then the
// last N of the row of s - 1; eight more elements let a test read eight
// from any row.
struct BinaryRows {
  float bit[(1 << kMaxPartialState) * kMaxPartialState + kMaxPartialState];
};

constexpr BinaryRows binaryRows() {
  BinaryRows rows{};
  for (int r = 0; r < 1 << kMaxPartialState; ++r) {
    for (int j = 0; j < kMaxPartialState; ++j) {
      rows.bit[r * kMaxPartialState + j] =
          static_cast<float>((r >> (kMaxPartialState - 1 - j)) & 1);
    }
  }
  return rows;
}

constexpr BinaryRows kBinaryRows = binaryRows();

}  // namespace

bool isBinaryNumbering(const Model& model, int states, int partials) {
  if (partials < 0 || partials > kMaxPartialState || states != 1 << partials) return false;
  const int offset = kMaxPartialState - partials;
  static_assert(decltype(Model::stateBit)::kUpper2 == kMaxPartialState && kMaxPartialState == 8);
  // Each row's eight elements after column 0 against their expected bits,
  // four at a time (the same on every processor: a comparison of floats, so
  // that -0 counts as 0, and an AND), the elements beyond N taken as equal.
  const Ints4 lane{0, 1, 2, 3};
  const Ints4 beyondLow = lane >= partials;
  const Ints4 beyondHigh = lane + 4 >= partials;
  Ints4 same = Ints4{} - 1;
  for (int s = 1; s <= states; ++s) {
    const float* row = &model.stateBit.v[s][1];
    const float* expected = kBinaryRows.bit + (s - 1) * kMaxPartialState + offset;
    const Floats4 rowLow = loadFloats(row);
    const Floats4 rowHigh = loadFloats(row + 4);
    const Floats4 expectedLow = loadFloats(expected);
    const Floats4 expectedHigh = loadFloats(expected + 4);
    same &= ((rowLow == expectedLow) | beyondLow) & ((rowHigh == expectedHigh) | beyondHigh);
  }
  return (same[0] & same[1] & same[2] & same[3]) != 0;
}

}  // namespace voran
