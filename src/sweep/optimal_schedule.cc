#include "sweep/optimal_schedule.h"

#include "study/plan.h"

namespace voran {

std::string compactSchedule(const Model& model) {
  std::string text;
  for (const PlanEntry& entry : pathEntries(model, optimalPath(model))) {
    if (!text.empty()) text += ',';
    text += std::to_string(entry.period) + ":" + std::to_string(entry.partialState);
  }
  return text;
}

}  // namespace voran
