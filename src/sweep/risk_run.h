// A risk analysis from the bytes of its model and uncertain files to its
// output, whole or one shard of it, and the merge of shards' outputs into
// the whole run's: as `voran-study risk` and `merge` make them, and as the
// Python package makes them on any machine.
#ifndef VORAN_SWEEP_RISK_RUN_H_
#define VORAN_SWEEP_RISK_RUN_H_

#include <string>
#include <vector>

#include "sweep/risk.h"
#include "sweep/risk_shard.h"

namespace voran {

struct RiskOutcome {
  // kStudyDone, or the exit status of `problem` (kStudyUsage for a request
  // that cannot be made, kStudyRunStops for a model that does not run,
  // kStudyDataFault for outputs that do not join).
  int status = 0;
  std::string problem;
  RiskRequest request;
  RiskResult result;
  // The report in the format asked for; for one shard of several, the
  // shard's own document, which merge joins.
  std::string output;
};

// `request` holds what the command line gives: samples, seed, sampling,
// target, jobs and shard. `uncertainName` names the uncertain file in a
// problem with it.
RiskOutcome runRiskAsked(const RiskAsked& asked, const std::string& uncertainName,
                         RiskRequest request);

// The outputs of all the shards of one run, joined into that run's report;
// its plans valued on `jobs` threads.
RiskOutcome mergeRiskOutputs(const std::vector<std::string>& outputs, int jobs);

}  // namespace voran

#endif  // VORAN_SWEEP_RISK_RUN_H_
