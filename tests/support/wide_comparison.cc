/*
 * Holds a wide solution to a reference bit by bit and returns the first mismatch in words, or an
 * empty string. Tables of either kind are wrapped as lookup functions, so one routine compares
 * them both; two wide solutions are compared directly through their vectors. Both ways get the
 * present values from everyWideRow, which recomputes them from the kept rows, so the solutions
 * must have been solved with keepRows.
 */
#include "support/wide_comparison.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/wide_entry_costs.h"

namespace voran::testing {

namespace {

// The bit pattern is shown beside the decimal because the comparison is by bits: two NaNs may
// print alike in decimal and still differ.
std::string shown(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9g (0x%08x)", static_cast<double>(value),
                std::bit_cast<std::uint32_t>(value));
  return buffer;
}

// A plain == would let 0 pass for -0 and would report a NaN as different from itself.
bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The tables as functions of their subscripts: (t, s) and (s, i).
struct Expected {
  // The functions refer to tables the caller owns, so an Expected must not outlive them.
  std::function<float(int, int)> presentValue;
  std::function<float(int, int)> nextState;
  std::function<float(int, int)> entryCost;
  std::function<float(int, int)> entryVia;
};

// Subscripts of the reference start at 1, those of the wide vectors at 0, hence the "- 1" in the
// lookups below.
std::string compare(const Expected& expected, const WideModel& model,
                    const WideSolution& solution) {
  const int states = solution.states;
  const std::vector<float> rows = everyWideRow(model, solution);
  // Row t is computed from row t + 1, so going down from the last period reports a fault where it
  // arises and not where it has spread to.
  for (int t = solution.periods; t >= 1; --t) {
    for (int s = 1; s <= states; ++s) {
      const std::string where = "period " + std::to_string(t) + ", state " + std::to_string(s);
      // With 8 states, period 2 and state 3 lie at 1 * 8 + 2 = 10. The cast comes before the
      // product, so that it is not computed in int.
      const float wide = rows[static_cast<std::size_t>(t - 1) * states + (s - 1)];
      const float value = expected.presentValue(t, s);
      if (!same(wide, value)) {
        return "presentValue at " + where + ": wide " + shown(wide) + ", expected " + shown(value);
      }
      // The reference keeps state numbers as floats; whole numbers up to 2^24 convert exactly, so
      // comparing bits is fair here too.
      const float next = static_cast<float>(solution.nextState(t, s));
      if (!same(next, expected.nextState(t, s))) {
        return "nextState at " + where + ": wide " + shown(next) + ", expected " +
               shown(expected.nextState(t, s));
      }
    }
  }
  // With no periods there is no period 1 to compare, and firstRow is not indexed.
  if (solution.periods >= 1) {
    for (int s = 1; s <= states; ++s) {
      if (!same(solution.firstRow[static_cast<std::size_t>(s - 1)], expected.presentValue(1, s))) {
        return "the first row at state " + std::to_string(s);
      }
    }
  }
  for (int s = 1; s <= states; ++s) {
    for (int i = 1; i <= solution.partials; ++i) {
      // Starts at 0, the value the literal tables hold where no via was cheaper.
      int via = 0;
      const float cost =
          wideEntryCost(model, solution.partials, static_cast<std::uint32_t>(s - 1), i, via);
      if (!same(cost, expected.entryCost(s, i)) ||
          !same(static_cast<float>(via), expected.entryVia(s, i))) {
        return "entryCost or entryVia at state " + std::to_string(s) + ", partial state " +
               std::to_string(i) + ": wide " + shown(cost) + " via " + std::to_string(via) +
               ", expected " + shown(expected.entryCost(s, i)) + " via " +
               shown(expected.entryVia(s, i));
      }
    }
  }
  return "";
}

}  // namespace

std::vector<float> everyWideRow(const WideModel& model, const WideSolution& solution) {
  std::vector<float> all;
  std::vector<float> block;
  const int spacing = solution.checkpointSpacing;
  // Goes block by block: a spacing of 10 and 25 periods give 1-10, 11-20 and 21-25. The spacing
  // must be positive or the loop would not end. The index of the result holds only if each call
  // leaves just its own periods in `block`.
  for (int first = 1; first <= solution.periods; first += spacing) {
    const int last = std::min(first + spacing - 1, solution.periods);
    wideRows(model, solution, first, last, block);
    all.insert(all.end(), block.begin(), block.end());
  }
  return all;
}

std::string firstWideDifference(const Model& tables, const WideModel& model,
                                const WideSolution& solution) {
  const Expected expected{[&](int t, int s) { return tables.presentValue.v[t][s]; },
                          [&](int t, int s) { return tables.nextState.v[t][s]; },
                          [&](int s, int i) { return tables.entryCost.v[s][i]; },
                          [&](int s, int i) { return tables.entryVia.v[s][i]; }};
  return compare(expected, model, solution);
}

std::string firstWideDifference(const LiteralWideTables& tables, const WideModel& model,
                                const WideSolution& solution) {
  const Expected expected{[&](int t, int s) { return tables.presentValue.get(t, s); },
                          [&](int t, int s) { return tables.nextState.get(t, s); },
                          [&](int s, int i) { return tables.entryCost.get(s, i); },
                          [&](int s, int i) { return tables.entryVia.get(s, i); }};
  return compare(expected, model, solution);
}

std::string firstWideDifference(const WideModel& model, const WideSolution& expected,
                                const WideSolution& solution) {
  // Checked first because the decision index below is turned into a period and state with one
  // state count for both solutions.
  if (solution.states != expected.states || solution.periods != expected.periods) {
    return "the counts";
  }
  // Takes the expected vector first but names the found value first in its text. Unequal sizes
  // return early, so the loop can index both vectors.
  const auto firstOf = [](const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size())
      return std::string("sizes ") + std::to_string(b.size()) + " and " + std::to_string(a.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
      if (!same(a[k], b[k])) {
        return "element " + std::to_string(k) + ": " + shown(b[k]) + ", expected " + shown(a[k]);
      }
    }
    return std::string();
  };
  // Runs to the longer length, so a missing or surplus decision is reported at the first index
  // past the shorter vector.
  for (std::size_t k = 0; k < expected.decision.size() || k < solution.decision.size(); ++k) {
    if (k >= expected.decision.size() || k >= solution.decision.size() ||
        expected.decision[k] != solution.decision[k]) {
      const auto states = static_cast<std::size_t>(expected.states);
      // Undoes the row layout: with 8 states, k = 10 is period 10 / 8 + 1 = 2, state 10 % 8 + 1 =
      // 3.
      return "the decision of period " + std::to_string(k / states + 1) + ", state " +
             std::to_string(k % states + 1);
    }
  }
  std::string difference = firstOf(expected.discount, solution.discount);
  if (!difference.empty()) return "the discounts, " + difference;
  difference = firstOf(expected.revenue, solution.revenue);
  if (!difference.empty()) return "the revenues, " + difference;
  difference = firstOf(expected.firstRow, solution.firstRow);
  if (!difference.empty()) return "the first row, " + difference;
  // The rows come last, as both solutions have to be recomputed for them.
  difference = firstOf(everyWideRow(model, expected), everyWideRow(model, solution));
  if (!difference.empty()) return "the rows (period - 1) x states + s - 1, " + difference;
  return "";
}

}  // namespace voran::testing
