#include "study/optimal_schedule.h"

#include <cmath>

namespace voran {

std::string compactSchedule(const Model& model) {
  const float horizon = model.parameters.horizon;
  const int periods = horizon >= 1 ? static_cast<int>(std::fmin(std::floor(horizon), 25)) : 0;
  const int partials =
      static_cast<int>(std::fmax(0, std::fmin(model.parameters.partialStateCount, 8)));
  std::string text;
  int state = 1;
  for (int t = 1; t <= periods; ++t) {
    const int next = static_cast<int>(model.nextState.v[t][state]);
    // No move beat the starting value: the path ends here.
    if (next == 0) break;
    // The entry is the partial state the next state has and this one has
    // not, the highest-numbered one as the report's DEC column shows it.
    int entered = 0;
    for (int i = 1; i <= partials; ++i) {
      if (model.stateBit.v[next][i] > model.stateBit.v[state][i]) entered = i;
    }
    if (entered != 0) {
      if (!text.empty()) text += ' ';
      text += std::to_string(entered) + "@" + std::to_string(t);
    }
    state = next;
  }
  return text.empty() ? "-" : text;
}

}  // namespace voran
