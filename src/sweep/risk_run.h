// A risk analysis from the bytes of its model and uncertain files to its
// output, whole or one shard of it, and the merge of shards' outputs into
// the whole run's: as `voran-study risk` and `merge` make them, and as the
// Python package makes them on any machine.
#ifndef VORAN_SWEEP_RISK_RUN_H_
#define VORAN_SWEEP_RISK_RUN_H_

#include <cstdint>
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
// its plans valued on `jobs` threads. Shards of a wide run are solved again
// as the run solved them, by the wide recursion: refused first (status 7)
// when `jobs` wide solves would not fit `memory` (0: the machine's), as the
// run itself is. `memory` given for shards that are not wide is a usage
// error.
RiskOutcome mergeRiskOutputs(const std::vector<std::string>& outputs, int jobs,
                             std::uint64_t memory = 0);

}  // namespace voran

#endif  // VORAN_SWEEP_RISK_RUN_H_
