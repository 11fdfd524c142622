/*
 * Takes the model's optimal path, then its entries, then their text.
 */
#include "sweep/optimal_schedule.h"

#include "study/plan.h"
#include "study/plan_text.h"

namespace voran {

std::string compactSchedule(const Model& model) {
  return scheduleText(pathEntries(model, optimalPath(model)));
}

}  // namespace voran
