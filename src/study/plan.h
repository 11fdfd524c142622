// The optimal plan of a solved model: the path the report follows from state
// 1 through nextState, and the entries along it (the period, the partial
// state entered, via which one and at what cost).
#ifndef VORAN_STUDY_PLAN_H_
#define VORAN_STUDY_PLAN_H_

#include <vector>

#include "engine/model.h"

namespace voran {

// The periods the report writes: the passes of its loop over t = 1..T.
int studiedPeriodCount(const Model& model);

// A path through the periods: states[t - 1] is the state in period t, for
// t = 1..P + 1 (the last one is the state the last period's move leads to).
struct StatePath {
  std::vector<int> states;
  // The periods whose row the report shows on this path: P, or the period in
  // whose state no move beats the starting value -999999 (nextState 0); the
  // path is then taken to stay in that state.
  int shownPeriods = 0;
};

// The report's optimal path from state 1.
StatePath optimalPath(const Model& model);

struct PlanEntry {
  int period = 0;
  int partialState = 0;
  int via = 0;  // 0: at the base cost
  float entryCost = 0;
  int fromState = 0;
  int toState = 0;
};

// The entries made along `path` in its shown periods.
// REQUIRES: every step of the path is a feasible move.
std::vector<PlanEntry> pathEntries(const Model& model, const StatePath& path);

}  // namespace voran

#endif  // VORAN_STUDY_PLAN_H_
