// The wide recursion's results set against a run's tables or the lifted
// literal reference, element by element and bit for bit, with the first
// difference told in words.
#ifndef VORAN_TESTS_SUPPORT_WIDE_COMPARISON_H_
#define VORAN_TESTS_SUPPORT_WIDE_COMPARISON_H_

#include <string>
#include <vector>

#include "engine/model.h"
#include "engine/wide_recursion.h"
#include "support/wide_literal_recursion.h"

namespace voran::testing {

// presentValue(t, s) of every period 1..T from the solution's kept rows, at
// [(t - 1) * states + (s - 1)]. REQUIRES: solved with keepRows.
std::vector<float> everyWideRow(const WideModel& model, const WideSolution& solution);

// "" when presentValue, nextState (periods 1..T), entryCost and entryVia of
// the run's solved `tables` are those of the wide solution.
std::string firstWideDifference(const Model& tables, const WideModel& model,
                                const WideSolution& solution);

// The same against the lifted literal reference.
std::string firstWideDifference(const LiteralWideTables& tables, const WideModel& model,
                                const WideSolution& solution);

// "" when two solutions of `model` are the same bit for bit: the decisions,
// discounts, revenues and first row, and every period's values recomputed
// from the kept rows. REQUIRES: both solved with keepRows.
std::string firstWideDifference(const WideModel& model, const WideSolution& expected,
                                const WideSolution& solution);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_WIDE_COMPARISON_H_
