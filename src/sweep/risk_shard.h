// The output of one shard of a risk run, and the joining of the outputs of
// all shards into the output the whole run gives. A shard's output is one
// JSON document that holds what the run was asked (the model file's and the
// uncertain file's bytes among it, so that the join needs no file) and
// every sample the shard solved, its singles and doubles as their bits.
#ifndef VORAN_SWEEP_RISK_SHARD_H_
#define VORAN_SWEEP_RISK_SHARD_H_

#include <string>
#include <vector>

#include "sweep/risk.h"

namespace voran {

// What a risk run is asked: enough to make its request again.
struct RiskAsked {
  std::string modelPath;
  std::string modelBytes;
  std::string uncertainBytes;
  std::vector<std::string> schedules;
  std::string format;  // text, csv or json
  std::uint64_t seed = 1;
  std::size_t samples = 0;
  Sampling sampling = Sampling::kPlain;
  // The samples are solved by the wide recursion (--wide, a model beyond
  // the run's tables).
  bool wide = false;
};

std::string renderRiskShard(const RiskAsked& asked, const RiskRequest& request,
                            const RiskResult& result);

struct ShardJoin {
  RiskAsked asked;
  std::vector<std::string> lateSchedules;  // the plans valued after the request's
  std::vector<RiskSample> samples;         // every sample, in index order
  std::string error;                       // empty when the shards make one run
};

// True when `text` is a risk shard's output.
bool isRiskShard(const std::string& text);

// Joins the outputs of shards 1..M of one run, given in any order.
ShardJoin joinRiskShards(const std::vector<std::string>& outputs);

}  // namespace voran

#endif  // VORAN_SWEEP_RISK_SHARD_H_
