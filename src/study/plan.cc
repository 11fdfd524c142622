#include "study/plan.h"

#include <algorithm>
#include <cmath>

#include "study/move_arithmetic.h"

namespace voran {

int studiedPeriodCount(const Model& model) {
  const float horizon = model.parameters.horizon;
  if (!(horizon >= 1)) return 0;
  // A solved model has at most 25 periods (row T + 1 lies within the table).
  const int periods = static_cast<int>(std::floor(horizon));
  return periods < kMaxPeriodRow - 1 ? periods : kMaxPeriodRow - 1;
}

StatePath optimalPath(const Model& model) {
  const int periods = studiedPeriodCount(model);
  StatePath path;
  path.shownPeriods = periods;
  path.states.reserve(static_cast<std::size_t>(periods) + 1);
  int state = 1;
  path.states.push_back(state);
  for (int t = 1; t <= periods; ++t) {
    const int next = static_cast<int>(model.nextState.v[t][state]);
    if (next == 0 && path.shownPeriods == periods) path.shownPeriods = t;
    if (next != 0 && path.shownPeriods == periods) state = next;
    path.states.push_back(state);
  }
  return path;
}

std::vector<PlanEntry> pathEntries(const Model& model, const StatePath& path) {
  std::vector<PlanEntry> entries;
  // A move enters one partial state, which stays entered: at most N entries,
  // taken at once rather than in the vector's doublings (a sweep's point and
  // a risk sample each make one plan).
  entries.reserve(static_cast<std::size_t>(std::clamp(path.shownPeriods, 0, kMaxPartialState)));
  for (int t = 1; t <= path.shownPeriods; ++t) {
    const int from = path.states[static_cast<std::size_t>(t - 1)];
    const int to = path.states[static_cast<std::size_t>(t)];
    if (to == from) continue;  // staying enters nothing
    const int entered = moveEntry(model, from, to);
    if (entered <= 0) continue;
    entries.push_back(PlanEntry{t, entered, static_cast<int>(model.entryVia.v[from][entered]),
                                model.entryCost.v[from][entered], from, to});
  }
  return entries;
}

}  // namespace voran
