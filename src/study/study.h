// The study of one model file: a whole run in memory, what voran-check finds
// in the file, and, when the model loads, the optimal plan with its cash
// flows and what each partial state is worth. Nothing is written to a file.
#ifndef VORAN_STUDY_STUDY_H_
#define VORAN_STUDY_STUDY_H_

#include <string>
#include <string_view>
#include <vector>

#include "check/model_check.h"
#include "driver/run.h"
#include "study/path_values.h"
#include "study/plan.h"
#include "study/worth.h"

namespace voran {

struct ModelStudy {
  std::string bytes;
  InMemoryRun run;
  CheckReport check;  // the findings, and the outcome as voran-check tells it
  // When the model loads:
  StatePath path;
  std::vector<PlanEntry> plan;
  PathValuation cashFlows;
  // True when the running E(PV) is presentValue(t, state) in every period the
  // report's path shows, and so ends at presentValue(1, 1).
  bool cashFlowsReproduceTables = false;
  // The run-time error the cash flows stopped with, 0 when they did not.
  int cashFlowError = 0;
  std::vector<PartialStateWorth> worth;

  bool loads() const { return run.solvedModel() != nullptr && run.outcome.errorNumber == 0; }
  const Model& model() const { return *run.model; }
};

ModelStudy studyModel(std::string_view bytes);

}  // namespace voran

#endif  // VORAN_STUDY_STUDY_H_
