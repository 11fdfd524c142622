#include "engine/wide_recursion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "engine/move_arithmetic.h"
#include "engine/wide_moves.h"
#include "runtime/table.h"

namespace voran {

namespace {

// The revenue of the state with bits `bits`, partial states 1..N in order,
// each partial sum stored and tested as the run's recursion does.
float wideStateRevenue(const WideModel& model, int partials, std::uint32_t bits) {
  float revenue = 0;
  for (int i = 1; i <= partials; ++i) {
    const float bit = static_cast<float>(bits >> (partials - i) & 1);
    revenue = addRevenue(revenue, bit, model.parameters.revenuePerUnit, model.volume.v[i]);
  }
  return revenue;
}

struct PeriodRows {
  const float* next;
  float* best;
  std::uint8_t* decision;
};

// What every block of a period shares.
struct PeriodContext {
  const WideModel& model;
  WideSolution& solution;
  float discount;
  bool first;               // the first period solved (the last one, T)
  std::uint32_t enterable;  // the bits of the partial states a move may enter
  const PeriodRows& rows;
};

struct StateBest {
  float value;
  std::uint8_t decision;
};

// State `bits` (low bits `low`) of the current entry block move by move, its
// revenue given: staying, then entering partial state N - b for each bit b
// clear in s - 1, b ascending, less the left-out one. The statements are the
// engine's, so a fault stops the solve at the move where the run's recursion
// stops.
StateBest valueStateByMoves(const PeriodContext& c, std::uint32_t bits, std::uint32_t low,
                            float revenue) {
  const int partials = c.solution.partials;
  const WideEntryBlocks& blocks = c.solution.entryBlocks;
  StateBest best{kNoMoveValue, kWideNoMove};
  const float stay = moveValue(revenue, c.discount, c.rows.next[bits]);
  if (stay > best.value) best = StateBest{stay, kWideStay};
  for (std::uint32_t clear = ~bits & c.enterable; clear != 0; clear &= clear - 1) {
    const int b = std::countr_zero(clear);
    const int entered = partials - b;
    const float profit = subtractEntryCost(revenue, blockEntryCost(blocks, low, entered));
    const float value = moveValue(profit, c.discount, c.rows.next[bits | 1u << b]);
    if (value > best.value) best = StateBest{value, static_cast<std::uint8_t>(entered)};
  }
  return best;
}

// The current entry block (the states whose bits above the low L are `high`)
// move by move, in ascending order of state. In the first period the
// revenues are computed on the way, in the order a run meets them.
void valueBlockByMoves(const PeriodContext& c, std::uint32_t high) {
  const int lowBits = c.solution.entryBlocks.lowBits;
  float* const revenues = c.solution.revenue.data();
  for (std::uint32_t low = 0; low < (1u << lowBits); ++low) {
    const std::uint32_t bits = high << lowBits | low;
    if (c.first) revenues[bits] = wideStateRevenue(c.model, c.solution.partials, bits);
    const StateBest best = valueStateByMoves(c, bits, low, revenues[bits]);
    c.rows.best[bits] = best.value;
    c.rows.decision[bits] = best.decision;
  }
}

// The revenues of the current entry block, as wideStateRevenue computes
// them, with their faults left pending. The partial sum over partial states
// 1..i is the same for every state whose first i bits are the same: it is
// computed once for all of them, the same statement on the same values.
void blockRevenues(const PeriodContext& c, std::uint32_t high, float* revenue) {
  const WideModel& model = c.model;
  const int partials = c.solution.partials;
  const int lowBits = c.solution.entryBlocks.lowBits;
  const int highCount = partials - lowBits;
  const float perUnit = model.parameters.revenuePerUnit;
  // sums[p]: the partial sum over the high partial states and the first j
  // low ones of the block's states whose first j low bits are p; p
  // descending, so that sums[p / 2] still holds the shorter prefix's sum
  // when sums[p] takes its own.
  float* const sums = revenue;
  sums[0] = 0;
  for (int i = 1; i <= highCount; ++i) {
    const float bit = static_cast<float>(high >> (highCount - i) & 1);
    sums[0] = addRevenue<FaultCheck::kLeftPending>(sums[0], bit, perUnit, model.volume.v[i]);
  }
  for (int j = 1; j <= lowBits; ++j) {
    const float volume = model.volume.v[highCount + j];
    for (int p = (1 << j) - 1; p >= 0; --p) {
      sums[p] = addRevenue<FaultCheck::kLeftPending>(sums[p >> 1], static_cast<float>(p & 1),
                                                     perUnit, volume);
    }
  }
}

// The current entry block in the vector form, its results held apart until
// none of its statements can fault. Returns false, with nothing stored (but
// the first period's revenues), when one may: the block is then valued move
// by move from its first state, which stops the solve at the first fault in
// the order of the statements, every earlier block having been free of them.
bool valueBlockByVectors(const PeriodContext& c, std::uint32_t high, VectorForm form) {
  WideSolution& solution = c.solution;
  const WideEntryBlocks& blocks = solution.entryBlocks;
  const int lowBits = blocks.lowBits;
  const std::uint32_t count = 1u << lowBits;
  const std::uint32_t base = high << lowBits;
  float* const revenue = solution.revenue.data() + base;
  if (c.first) {
    blockRevenues(c, high, revenue);
    if (pendingFault != 0) {
      pendingFault = 0;
      return false;
    }
  }
  float values[std::size_t{1} << kWideMaxLowBits];
  std::uint8_t decisions[std::size_t{1} << kWideMaxLowBits];
  std::uint8_t again[std::size_t{1} << kWideMaxLowBits];
  WideBlock block;
  block.partials = solution.partials;
  block.lowBits = lowBits;
  block.base = base;
  block.enterable = c.enterable;
  block.discount = c.discount;
  block.revenue = revenue;
  block.next = c.rows.next;
  block.highCost = blocks.highCost;
  block.lowCost = blocks.lowCostByPartial.data();
  block.value = values;
  block.decision = decisions;
  block.again = again;
  bool anyAgain = false;
  if (!valueWideBlock(block, anyAgain, form)) return false;
  for (std::uint32_t low = 0; low < count && anyAgain; ++low) {
    if (again[low] == 0) continue;
    // No move of the block can overflow: nothing here stops the solve.
    const StateBest best = valueStateByMoves(c, base | low, low, revenue[low]);
    values[low] = best.value;
    decisions[low] = best.decision;
  }
  std::memcpy(c.rows.best + base, values, sizeof(float) * count);
  std::memcpy(c.rows.decision + base, decisions, count);
  return true;
}

// One period over every state, block by block in ascending order.
void solvePeriod(const WideModel& model, const WideOptions& options, WideSolution& solution,
                 float discount, bool first, const PeriodRows& rows) {
  const int partials = solution.partials;
  WideEntryBlocks& blocks = solution.entryBlocks;
  const std::uint32_t blockCount = 1u << (partials - blocks.lowBits);
  // The bits of the partial states a move may enter.
  std::uint32_t enterable = (1u << partials) - 1;
  const int leftOut = options.leftOutPartialState;
  if (leftOut >= 1 && leftOut <= partials) enterable &= ~(1u << (partials - leftOut));
  const PeriodContext c{model, solution, discount, first, enterable, rows};
  // A vector needs at least four states of a block.
  const bool byVectors = !options.movesOneByOne && blocks.lowBits >= 2;
  for (std::uint32_t high = 0; high < blockCount; ++high) {
    startWideEntryBlock(model, high, blocks);
    if (!byVectors || !valueBlockByVectors(c, high, options.vectorForm)) {
      valueBlockByMoves(c, high);
    }
  }
}

}  // namespace

int WideSolution::nextState(int t, int s) const {
  const std::uint8_t d = at(t, s);
  if (d == kWideNoMove) return 0;
  if (d == kWideStay) return s;
  return s + (1 << (partials - d));
}

void solveWide(const WideModel& model, const WideOptions& options, WideSolution& solution) {
  const ModelParameters& p = model.parameters;
  int partials = 0;
  int horizon = 0;
  if (!wideCounts(p, partials, horizon)) {
    throw std::invalid_argument("the wide recursion needs a whole N from 0 to 20 and a whole T");
  }
  // The boundary row presentValue(T + 1, s): beyond the table it stops as the
  // run's does, with 6 beyond the 16-bit range and 9 beyond the table.
  subscriptIndex(static_cast<Ext>(p.horizon) + 1, kWideMaxPeriodRow, Stmt::kBoundaryStore);

  solution = WideSolution{};
  solution.partials = partials;
  solution.states = 1 << partials;
  solution.periods = horizon > 0 ? horizon : 0;
  const auto states = static_cast<std::size_t>(solution.states);
  const auto periods = static_cast<std::size_t>(solution.periods);
  solution.decision.assign(states * periods, kWideNoMove);
  solution.discount.assign(periods, 0);
  solution.revenue.assign(states, 0);
  if (options.keepRows && periods > 0) {
    solution.checkpointSpacing = wideCheckpointSpacing(solution.periods);
    const auto spacing = static_cast<std::size_t>(solution.checkpointSpacing);
    solution.checkpoints.assign((periods + spacing - 1) / spacing * states, 0);
  }
  prepareWideEntryBlocks(model, partials, solution.entryBlocks);

  // Two rows of values, with room after the last state for the vector
  // forms (engine/wide_moves.h).
  std::vector<float> next(states + kWideRowPadding, 0);
  std::vector<float> current(states + kWideRowPadding, 0);
  for (int t = solution.periods; t >= 1; --t) {
    const float discount = periodDiscount(p.interestRate, static_cast<float>(t));
    solution.discount[static_cast<std::size_t>(t - 1)] = discount;
    const PeriodRows rows{next.data(), current.data(),
                          solution.decision.data() + static_cast<std::size_t>(t - 1) * states};
    solvePeriod(model, options, solution, discount, t == solution.periods, rows);
    if (options.keepRows && (t - 1) % solution.checkpointSpacing == 0) {
      const auto kept = static_cast<std::size_t>((t - 1) / solution.checkpointSpacing);
      std::copy_n(current.begin(), states, solution.checkpoints.begin() + kept * states);
    }
    next.swap(current);
  }
  // After the last swap `next` holds period 1 (or the boundary's zeros): it
  // becomes the first row, with no copy beyond the two rows counted.
  solution.firstRow = std::move(next);
  solution.firstRow.resize(states);
}

void wideRows(const WideModel& model, const WideSolution& solution, int first, int last,
              std::vector<float>& rows) {
  const int partials = solution.partials;
  const auto states = static_cast<std::size_t>(solution.states);
  const int spacing = solution.checkpointSpacing;
  rows.assign(static_cast<std::size_t>(last - first + 1) * states, 0);
  // The values of period last + 1: a kept row, or for the last period the
  // boundary's zeros, which are not held (nullptr).
  const float* next = nullptr;
  if (last < solution.periods) {
    next = solution.checkpoints.data() + static_cast<std::size_t>(last / spacing) * states;
  }
  WideEntryBlocks blocks = solution.entryBlocks;
  const std::uint32_t lowMask = (1u << blocks.lowBits) - 1;
  for (int t = last; t >= first; --t) {
    float* row = rows.data() + static_cast<std::size_t>(t - first) * states;
    const float discount = solution.discount[static_cast<std::size_t>(t - 1)];
    const std::uint8_t* decision =
        solution.decision.data() + static_cast<std::size_t>(t - 1) * states;
    std::uint32_t high = ~0u;
    for (std::uint32_t bits = 0; bits < states; ++bits) {
      const std::uint8_t d = decision[bits];
      if (d == kWideNoMove) {
        row[bits] = kNoMoveValue;
        continue;
      }
      const float revenue = solution.revenue[bits];
      if (d == kWideStay) {
        row[bits] = moveValue(revenue, discount, next != nullptr ? next[bits] : 0.0f);
        continue;
      }
      if (bits >> blocks.lowBits != high) {
        high = bits >> blocks.lowBits;
        startWideEntryBlock(model, high, blocks);
      }
      const float profit = subtractEntryCost(revenue, blockEntryCost(blocks, bits & lowMask, d));
      row[bits] =
          moveValue(profit, discount, next != nullptr ? next[bits | 1u << (partials - d)] : 0.0f);
    }
    next = row;
  }
}

}  // namespace voran
