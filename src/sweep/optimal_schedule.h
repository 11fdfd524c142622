// The optimal schedule of a solved model in the notation `plan --schedule`
// reads: the entries of the optimal plan (study/plan.h) as PERIOD:PARTIAL
// joined by commas, for instance "1:1,2:2"; empty when the plan enters
// nothing. Any schedule a sweep or a map prints can be pasted back in.
#ifndef VORAN_SWEEP_OPTIMAL_SCHEDULE_H_
#define VORAN_SWEEP_OPTIMAL_SCHEDULE_H_

#include <string>

#include "engine/model.h"

namespace voran {

// (The notation is scheduleText's, study/plan_text.h, for the plans of the
// wide tables too.)
std::string compactSchedule(const Model& model);

}  // namespace voran

#endif  // VORAN_SWEEP_OPTIMAL_SCHEDULE_H_
