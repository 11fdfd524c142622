// What each partial state is worth: the optimum when it may never be entered,
// found by the run's own recursion with every move that enters it left out,
// and how much less that is than the optimum.
#ifndef VORAN_STUDY_WORTH_H_
#define VORAN_STUDY_WORTH_H_

#include <vector>

#include "engine/model.h"
#include "study/plan.h"

namespace voran {

struct PartialStateWorth {
  int partialState = 0;
  // 0 when the recursion without it ran to its end, else the run-time error
  // it stopped with (a value beyond single precision that the optimum avoids).
  int errorNumber = 0;
  int errorLocation = 0;
  float valueWithout = 0;  // presentValue(1, 1) when it is never entered
  float difference = 0;    // optimum less valueWithout, stored
  std::vector<PlanEntry> planWithout;
};

// One entry for each partial state 1..N of the solved model.
std::vector<PartialStateWorth> worthOfPartialStates(const Model& solved);

}  // namespace voran

#endif  // VORAN_STUDY_WORTH_H_
