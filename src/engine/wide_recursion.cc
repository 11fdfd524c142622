#include "engine/wide_recursion.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "engine/move_arithmetic.h"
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

// One period over every state, in ascending order, each state's moves in
// ascending order of successor: staying, then entering partial state N - b
// for each bit b clear in s - 1, b ascending. The statements are the engine's,
// so a fault stops the solve at the move where the run's recursion stops.
// In the first period (the last one, T) the revenues are computed on the way,
// in the order a run meets them.
void solvePeriod(const WideModel& model, const WideOptions& options, WideSolution& solution,
                 float discount, bool first, const PeriodRows& rows) {
  const int partials = solution.partials;
  WideEntryBlocks& blocks = solution.entryBlocks;
  const int lowBits = blocks.lowBits;
  const std::uint32_t lowMask = (1u << lowBits) - 1;
  const std::uint32_t blockCount = 1u << (partials - lowBits);
  // The bits of the partial states a move may enter.
  std::uint32_t enterable = (1u << partials) - 1;
  const int leftOut = options.leftOutPartialState;
  if (leftOut >= 1 && leftOut <= partials) enterable &= ~(1u << (partials - leftOut));
  float* const revenues = solution.revenue.data();
  for (std::uint32_t high = 0; high < blockCount; ++high) {
    startWideEntryBlock(model, high, blocks);
    for (std::uint32_t low = 0; low <= lowMask; ++low) {
      const std::uint32_t bits = high << lowBits | low;
      if (first) revenues[bits] = wideStateRevenue(model, partials, bits);
      const float revenue = revenues[bits];
      float bestValue = kNoMoveValue;
      std::uint8_t best = kWideNoMove;
      const float stay = moveValue(revenue, discount, rows.next[bits]);
      if (stay > bestValue) {
        bestValue = stay;
        best = kWideStay;
      }
      // The clear bits of s - 1 in ascending order, less the left-out one.
      for (std::uint32_t clear = ~bits & enterable; clear != 0; clear &= clear - 1) {
        const int b = std::countr_zero(clear);
        const int entered = partials - b;
        const float profit = subtractEntryCost(revenue, blockEntryCost(blocks, low, entered));
        const float value = moveValue(profit, discount, rows.next[bits | 1u << b]);
        if (value > bestValue) {
          bestValue = value;
          best = static_cast<std::uint8_t>(entered);
        }
      }
      rows.best[bits] = bestValue;
      rows.decision[bits] = best;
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

  std::vector<float> next(states, 0);
  std::vector<float> current(states, 0);
  for (int t = solution.periods; t >= 1; --t) {
    const float discount = periodDiscount(p.interestRate, static_cast<float>(t));
    solution.discount[static_cast<std::size_t>(t - 1)] = discount;
    const PeriodRows rows{next.data(), current.data(),
                          solution.decision.data() + static_cast<std::size_t>(t - 1) * states};
    solvePeriod(model, options, solution, discount, t == solution.periods, rows);
    if (options.keepRows && (t - 1) % solution.checkpointSpacing == 0) {
      const auto kept = static_cast<std::size_t>((t - 1) / solution.checkpointSpacing);
      std::copy(current.begin(), current.end(), solution.checkpoints.begin() + kept * states);
    }
    next.swap(current);
  }
  // After the last swap `next` holds period 1 (or the boundary's zeros): it
  // becomes the first row, with no copy beyond the two rows counted.
  solution.firstRow = std::move(next);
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
