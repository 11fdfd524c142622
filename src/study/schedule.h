// A plan of the user's own, given as "t:i,t:i,...": partial state i entered
// in period t, at the cost the entry-cost table gives in the state reached,
// valued in the run's own arithmetic and set against the optimal plan.
#ifndef VORAN_STUDY_SCHEDULE_H_
#define VORAN_STUDY_SCHEDULE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model.h"
#include "study/path_values.h"
#include "study/plan.h"

namespace voran {

struct ScheduledEntry {
  int period = 0;
  int partialState = 0;
  std::string text;  // as given, for messages
};

struct ScheduleParse {
  std::vector<ScheduledEntry> entries;  // in increasing period
  std::string error;                    // empty when the schedule can be followed
};

// What reading and following a schedule needs of a solved model: its
// periods (1..periods), its partial states (1..partials), its horizon, and
// the state each move entering a partial state leads to (0: the state table
// has no such move). A run's model gives it (scheduleFrame), and so does a
// wide one (wideScheduleFrame, study/wide_study.h).
struct ScheduleFrame {
  int periods = 0;
  int partials = 0;
  float horizon = 0;
  std::function<int(int state, int partial)> successorEntering;
};

ScheduleFrame scheduleFrame(const Model& model);

// Reads the schedule and checks that it can be followed in `model`: every
// entry of the form t:i with t in 1..T and i in 1..N, one entry per period at
// most, every partial state entered once at most, and each entry a move the
// state table allows. The error names the offending entry. A model whose
// horizon T is not a whole number takes no schedule: the recursion's periods
// are then T, T - 1, ..., not the periods 1..floor(T) a schedule is valued in.
ScheduleParse parseSchedule(std::string_view text, const ScheduleFrame& frame);
ScheduleParse parseSchedule(std::string_view text, const Model& model);

// The states the schedule goes through: state 1 in period 1, staying except
// in the periods of its entries.
StatePath schedulePath(const ScheduleFrame& frame, const std::vector<ScheduledEntry>& entries);
StatePath schedulePath(const Model& model, const std::vector<ScheduledEntry>& entries);

// The first period whose move on `path` differs from the one on `optimal`;
// 0 when there is none.
int firstDeparture(const StatePath& path, const StatePath& optimal);

struct ScheduleEvaluation {
  StatePath path;
  PathValuation valuation;
  float optimum = 0;    // presentValue(1, 1)
  float shortfall = 0;  // optimum less the schedule's E(PV), stored
  // The first period whose move differs from the optimal plan's; 0 when the
  // schedule is the optimal plan.
  int departsInPeriod = 0;
};

// REQUIRES: an ArithmeticScope; throws RunError on a fault.
ScheduleEvaluation evaluateSchedule(const Model& model, const std::vector<ScheduledEntry>& entries);

}  // namespace voran

#endif  // VORAN_STUDY_SCHEDULE_H_
