// A sweep: the runs of a model file with one of its numbers set to K + 1
// evenly spaced values from A to B, the optimum and the optimal schedule of
// each, and the exact values at which the schedule changes between two
// neighbouring points, found on the single-precision values themselves.
#ifndef VORAN_SWEEP_SWEEP_H_
#define VORAN_SWEEP_SWEEP_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sweep/model_variant.h"
#include "sweep/probe.h"

namespace voran {

// Which of the points a run computes: the K-th of M interleaved parts
// (point p when p % M == K - 1). One part of one is all of them.
struct Shard {
  int index = 1;  // K, from 1
  int count = 1;  // M

  bool holds(std::size_t point) const {
    return static_cast<int>(point % static_cast<std::size_t>(count)) == index - 1;
  }
};

// The switch search's budget per interval unless a command asks for another
// (--max-switches): a few hundred switches in one interval is a tie, not a
// plan worth each record.
inline constexpr int kMaxSwitchesPerInterval = 200;

struct SweepRequest {
  ModelTemplate model;  // with one slot, the varied number
  double from = 0;
  double to = 0;
  int steps = 1;  // K: points k = 0..K at from + (to - from) k / K
  int jobs = 1;
  Shard shard;
  int maxSwitches = kMaxSwitchesPerInterval;
  // Interior points probed in every interval whose two ends show the same
  // plan, so that a band of another plan narrower than the interval is
  // found. An interval whose two ends both stop is probed at
  // max(refine, kStoppedProbes) interior points: a valid region may lie
  // inside it.
  int refine = 0;
};

inline constexpr int kStoppedProbes = 8;

struct SweepPoint {
  std::size_t index = 0;
  float value = 0;  // the single the model file holds at this point
  Probe probe;
  bool changed = false;  // the plan differs from the previous point's
  // The interval from this point to the next was searched for switches:
  // false where its two ends show the same plan and no interior point was
  // asked for (a band of another plan narrower than the step may lie there
  // unseen), and at the last point.
  bool intervalSearched = false;
};

// Between two neighbouring points whose plans differ: two adjacent singles,
// `below` with the plan of the lower point's side and `above` with the next
// one. An interval can hold several. Where the search would find more than
// its budget, one record stands for the whole interval instead: `below` and
// `above` are then the interval's two points, and the plan changes at least
// `atLeast` times between them. Where the plan flips back and forth near a
// tie, one near-tie record stands for the flips (see joinNearTies): `below`
// is the lower single of the first flip, `above` the upper single of the
// last, and `nearTieFlips` their number.
struct SwitchPoint {
  std::size_t index = 0;  // the interval's first point
  float below = 0;
  Probe belowProbe;
  float above = 0;
  Probe aboveProbe;
  int atLeast = 0;                      // 0: not a record of the whole interval
  int nearTieFlips = 0;                 // 0: not a near tie
  std::vector<std::string> plans = {};  // of a near tie, each once, as they appear
};

// How near the E(PV) on the two sides of a flip must lie, in units in the
// last place of a single, for the flip to count towards a near tie: the
// optima of two plans that close are the same number up to the roundings
// of a run, and which of them wins at a single is an accident of those
// roundings.
inline constexpr int kNearTieUlps = 2;

// The switches of one interval, in the sweep's direction, with every run of
// two or more consecutive exact switches, each with its two sides' E(PV)
// within kNearTieUlps, in which the plan comes back to one it had, replaced
// by one near-tie record. A single flip stays an exact switch, and so do
// flips through ever new plans; a side whose run stops is never part of a
// near tie.
std::vector<SwitchPoint> joinNearTies(const std::vector<SwitchPoint>& switches);

struct SweepResult {
  std::vector<SweepPoint> points;     // the shard's points, in index order
  std::vector<SwitchPoint> switches;  // of the intervals that start at them
};

// The value of point k: the single stored for from + (to - from) k / K.
float sweepValue(double from, double to, int steps, std::size_t k);

// The points of a block the stream hands on at a time: a sweep holds no
// more than about three times this many, whatever its steps.
inline constexpr std::size_t kSweepBlockPoints = 4096;

// Computes the shard's points in index order, `blockPoints` at a time, and
// hands each block with the switches of the intervals that start at its
// points to `sink`; stops early, returning false, when `sink` does.
bool streamSweep(const SweepRequest& request, const std::function<bool(const SweepResult&)>& sink,
                 std::size_t blockPoints = kSweepBlockPoints);

// All of the shard's points and switches at once.
SweepResult runSweep(const SweepRequest& request);

// How many interior points the interval from a point probed `low` to the
// next one probed `high` is probed at before its switches are searched: 0
// when the two plans differ, max(refine, kStoppedProbes) when both ends
// stop, `refine` when the plans agree and it is asked for, and -1 (the
// interval is not searched) otherwise.
int interiorProbes(const SweepRequest& request, const Probe& low, const Probe& high);

// The switches of the interval from grid point k = low.index to the next
// one, `high`: findSwitches between each two neighbours of its ends and its
// interiorProbes points, at from + (to - from) (k + m / (n + 1)) / K for
// m = 1..n, within one budget of request.maxSwitches for the whole
// interval. None when the interval is not searched. Every sweep of the
// request's grid, sharded or not, searches its intervals here.
// With a workspace, the searches' solves share the thread's tables (the
// result is the same).
std::vector<SwitchPoint> intervalSwitches(const SweepRequest& request, const SweepPoint& low,
                                          const SweepPoint& high,
                                          SolveWorkspace* workspace = nullptr);

// The switch points between two singles whose probes show different plans,
// in the sweep's direction: the interval is halved on the singles between
// them until the plans of two adjacent ones differ. A part of the interval
// whose two ends show the same plan is taken to hold no switch. Once more
// than `maxSwitches` are found, the search stops and gives the one record
// of the whole interval with the number found so far: each probe is a run,
// and a plan near a tie can change at almost every single in a range.
// REQUIRES: maxSwitches >= 0.
std::vector<SwitchPoint> findSwitches(const ModelTemplate& model, std::size_t index, float low,
                                      const Probe& lowProbe, float high, const Probe& highProbe,
                                      int maxSwitches, SolveWorkspace* workspace = nullptr);

}  // namespace voran

#endif  // VORAN_SWEEP_SWEEP_H_
