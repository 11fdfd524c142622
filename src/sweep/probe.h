// One point of a sweep or a map: the run of the model file with the varied
// numbers written in, and what a sweep shows of it.
#ifndef VORAN_SWEEP_PROBE_H_
#define VORAN_SWEEP_PROBE_H_

#include <span>
#include <string>

#include "engine/solve_workspace.h"
#include "sweep/model_variant.h"

namespace voran {

struct Probe {
  int errorNumber = 0;  // 0: the run ends normally
  int errorLocation = 0;
  float optimum = 0;     // presentValue(1, 1), the E(PV) from the empty state
  std::string schedule;  // compactSchedule; empty for a stopped run

  // Two probes show the same plan: the same schedule, or the same stop.
  bool samePlan(const Probe& other) const {
    return errorNumber == other.errorNumber && schedule == other.schedule;
  }
};

// With a workspace, the solve shares the thread's tables of the model's
// shape with the thread's other solves (the result is the same).
Probe probeModel(const ModelTemplate& model, std::span<const float> values,
                 SolveWorkspace* workspace = nullptr);

}  // namespace voran

#endif  // VORAN_SWEEP_PROBE_H_
