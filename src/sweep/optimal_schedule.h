// The optimal schedule of a solved model in compact form: the entries of the
// optimal plan (study/plan.h), as "partial state@period", for instance
// "1@1 2@2"; "-" when the plan enters nothing.
#ifndef VORAN_SWEEP_OPTIMAL_SCHEDULE_H_
#define VORAN_SWEEP_OPTIMAL_SCHEDULE_H_

#include <string>

#include "engine/model.h"

namespace voran {

std::string compactSchedule(const Model& model);

}  // namespace voran

#endif  // VORAN_SWEEP_OPTIMAL_SCHEDULE_H_
