// A model under uncertainty: the runs of the model file with its uncertain
// numbers drawn from their distributions, each sample the very run of the
// file with the drawn numbers written in. Each sample gives the optimum and
// the optimal plan, and the value and the regret of every plan committed
// to: the base model's optimal plan, the user's schedules and the plans
// optimal most often, one of which is the robust choice.
#ifndef VORAN_SWEEP_RISK_H_
#define VORAN_SWEEP_RISK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/wide_run.h"
#include "engine/solve_workspace.h"
#include "study/path_values.h"
#include "study/plan.h"
#include "study/schedule.h"
#include "sweep/model_variant.h"
#include "sweep/sweep.h"
#include "sweep/uncertain_file.h"

namespace voran {

enum class Sampling { kPlain, kLatinHypercube };

// A plan valued in every sample, as entries of t:i form.
struct CommittedPlan {
  std::string label;     // "base plan", "schedule 1:1,3:2", "plan 1:1,3:2"
  std::string schedule;  // compact form, as the optimal schedules are written
  std::vector<ScheduledEntry> entries;
  // The states it goes through. The state table depends on the number of
  // partial states alone, which no uncertain number changes, so the path
  // found in one run of the file holds in every sample.
  StatePath path;
};

struct RiskRequest {
  ModelTemplate model;  // one slot per uncertain number, in their order
  std::vector<UncertainNumber> numbers;
  // Rank correlations between them. REQUIRES: none with targetSe, and at
  // least twice as many samples as numbers.
  std::vector<RankCorrelation> correlations;
  std::uint64_t seed = 1;
  std::size_t samples = 1000;  // the number, or with targetSe the most
  Sampling sampling = Sampling::kPlain;
  double targetSe = 0;               // 0: none
  std::vector<CommittedPlan> plans;  // the base plan first, then the schedules
  int jobs = 1;
  // The samples this run solves: all of the pilot (every shard needs the
  // plans optimal in it) and, after it, sample k when shard.holds(k).
  Shard shard;
};

// The samples whose loads are kept, so that the plans optimal in them are
// valued without a second run: their path numbers (328 bytes each for 8
// partial states), or for a model that keeps none the solved model (84 KB).
inline constexpr std::size_t kPilotSamples = 1024;

// Rounds of a run that stops at a target standard error: the error is
// looked at after every round, the pilot the first.
inline constexpr std::size_t kTargetRound = kPilotSamples;

// The most plans optimal in some sample that are valued in every sample for
// the robust choice: the ones optimal most often in the pilot, and then the
// ones optimal most often in all samples.
inline constexpr std::size_t kMaxCandidatePlans = 16;

// The most the samples' kept path numbers may take together: 328 bytes a
// sample for 8 partial states, counted for every sample asked for. A run of
// more samples loads each sample again to value the plans found late.
inline constexpr std::size_t kPathNumbersBudget = std::size_t{256} << 20;

struct PlanOutcome {
  int errorNumber = 0;  // the valuation stopped with this run-time error
  float value = 0;
  float regret = 0;  // the optimum less the value, stored
};

struct RiskSample {
  std::size_t index = 0;
  std::vector<double> drawn;  // as the distributions gave them
  std::vector<float> values;  // the singles the model file holds
  int errorNumber = 0;        // 0: the run ended normally
  int errorLocation = 0;
  bool storeFailed = false;  // a drawn value is beyond single precision
  bool skipped = false;      // another shard's sample, not solved here
  float optimum = 0;
  std::string schedule;
  std::vector<PlanOutcome> plans;  // one per committed plan
  // The numbers of the sample's load that valuing paths reads
  // (keptPathNumbers), kept for the pilot's samples and, in a run that
  // values the late candidates itself, for every sample: plans found after
  // a sample ran are then valued without loading it again.
  std::vector<float> pathNumbers;
  // The thread that ran the sample and took its memory (releaseSamples);
  // none for a sample read from a shard's output.
  std::thread::id maker;
};

struct RiskResult {
  std::vector<RiskSample> samples;
  std::vector<CommittedPlan> plans;     // the request's, then the candidates added
  std::size_t candidatePlansFound = 0;  // distinct plans optimal in some sample
  bool stoppedAtTarget = false;
  std::size_t rerunSamples = 0;  // run a second time, for plans found after the pilot
  std::string error;             // the correlations could not be given to the samples
};

// The drawn value of number d in sample k.
double drawValue(const RiskRequest& request, const std::vector<std::vector<std::uint32_t>>& strata,
                 std::size_t k, std::size_t d);

// The Latin hypercube's stratum of each sample in each dimension: a
// shuffle of 0..count-1 per dimension, from the generator's own stream.
std::vector<std::uint32_t> stratumShuffle(std::uint64_t seed, std::uint32_t dimension,
                                          std::size_t count);

// A sample's model, solved or loaded: a run's tables, or for a model beyond
// them a wide solve.
struct SampleModel {
  std::unique_ptr<Model> model;
  std::unique_ptr<WideRun> wide;

  explicit operator bool() const { return model != nullptr || wide != nullptr; }
};

// The frame the paths of plans are traced in: the state table, which
// depends on the number of partial states alone, the same in every sample.
// REQUIRES: a solved or loaded model, which must outlive the frame.
ScheduleFrame frameOf(const SampleModel& model);

// One sample: the run of the model with its drawn values written in; the
// solved model, or none when the run stopped (the sample says why).
// `spare`: a model of an earlier sample, run in again (InMemoryRunOptions).
SampleModel solveSample(const ModelTemplate& model, RiskSample& sample,
                        SolveWorkspace* workspace = nullptr,
                        std::unique_ptr<Model>* spare = nullptr);

// The value and regret of plans[first..] in a sample's model: solved, or
// loaded again (loadSample) for a sample solved before, whose optimum and
// optimal schedule it holds.
void valuePlans(const SampleModel& model, const std::vector<CommittedPlan>& plans,
                std::size_t first, RiskSample& sample);
void valuePlans(const Model& model, const std::vector<CommittedPlan>& plans, std::size_t first,
                RiskSample& sample);

// The model of a sample solved before, its drawn values written in: loaded
// with its tables built but not solved, or for a wide model solved again;
// none if the run stops.
SampleModel loadSample(const ModelTemplate& model, const RiskSample& sample,
                       SolveWorkspace* workspace = nullptr);

// REQUIRES: request.targetSe == 0 when the shard is one of several. A shard's
// result leaves out the plans first found after the pilot: its outputs are
// joined by mergeShardResults.
RiskResult runRisk(const RiskRequest& request);

// The plans optimal most often over all samples that are not valued yet,
// valued in every sample's model: loaded again, or, for a sample that kept
// its path numbers, `reference` (a run of the file) given them; their paths
// are traced in `frame`, of a solved run of the file.
void valueLateCandidates(const RiskRequest& request, const ScheduleFrame& frame, RiskResult& result,
                         const Model* reference = nullptr);

// Lets go of the samples on up to `jobs` threads: the 100,000 samples of a
// run hold some 500,000 blocks of memory, which one thread frees one after
// another in about 0.1 s. A thread frees the samples of one `maker` at a
// time: the C library gives each thread its own part of the heap, and
// threads that free into the same part at once queue for its lock (the
// samples spread over the threads one by one took 22 ms, grouped by their
// makers 6 ms). runRisk reserves in each sample the room for the plans
// valued after it ran, so that all its memory is its maker's.
void releaseSamples(std::vector<RiskSample>& samples, int jobs);

// The samples' indices in the groups that releaseSamples frees, a thread
// each: those of each maker, in their order; those of no known maker (read
// on one thread) in runs in a row, cut where a part of kReleasePart begins.
inline constexpr std::size_t kReleasePart = 4096;
std::vector<std::vector<std::size_t>> releaseGroups(const std::vector<RiskSample>& samples);

// The plan of a schedule as scheduleText writes it (study/plan_text.h), its
// path traced in `frame`.
CommittedPlan planOfSchedule(const ScheduleFrame& frame, const std::string& schedule);

// The entries of the optimal plan of a solved model, their compact text
// and path.
CommittedPlan optimalPlanOf(const Model& model, const std::string& label);
CommittedPlan optimalPlanOf(const SampleModel& model, const std::string& label);

// A plan of entries, its path traced in `frame` (or in the model's).
CommittedPlan committedPlan(const ScheduleFrame& frame, const std::string& label,
                            std::vector<ScheduledEntry> entries);
CommittedPlan committedPlan(const Model& model, const std::string& label,
                            std::vector<ScheduledEntry> entries);

// What a plan optimal in samples is called: "plan " and its schedule.
std::string planLabel(const std::string& schedule);

}  // namespace voran

#endif  // VORAN_SWEEP_RISK_H_
