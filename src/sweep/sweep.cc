#include "sweep/sweep.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "sweep/float_order.h"
#include "sweep/parallel_runs.h"

namespace voran {

namespace {

Probe probeAt(const ModelTemplate& model, float value, SolveWorkspace* workspace) {
  const float values[] = {value};
  return probeModel(model, values, workspace);
}

// The recursion is at most 32 deep: each level halves a range of 2^32 keys.
// It returns false once the budget is spent.
bool halve(const ModelTemplate& model, std::size_t index, std::int64_t low, const Probe& lowProbe,
           std::int64_t high, const Probe& highProbe, std::size_t budget,
           std::vector<SwitchPoint>& found, SolveWorkspace* workspace) {
  if (high - low <= 1) {
    found.push_back(SwitchPoint{index, fromOrderKey(low), lowProbe, fromOrderKey(high), highProbe});
    return found.size() <= budget;
  }
  const std::int64_t middle = low + (high - low) / 2;
  const Probe middleProbe = probeAt(model, fromOrderKey(middle), workspace);
  if (!middleProbe.samePlan(lowProbe) &&
      !halve(model, index, low, lowProbe, middle, middleProbe, budget, found, workspace)) {
    return false;
  }
  if (!middleProbe.samePlan(highProbe)) {
    return halve(model, index, middle, middleProbe, high, highProbe, budget, found, workspace);
  }
  return true;
}

}  // namespace

float sweepValue(double from, double to, int steps, std::size_t k) {
  if (k == 0) return storedValueOf(from);
  if (static_cast<int>(k) == steps) return storedValueOf(to);
  return storedValueOf(from + (to - from) * static_cast<double>(k) / steps);
}

std::vector<SwitchPoint> findSwitches(const ModelTemplate& model, std::size_t index, float low,
                                      const Probe& lowProbe, float high, const Probe& highProbe,
                                      int maxSwitches, SolveWorkspace* workspace) {
  std::vector<SwitchPoint> found;
  std::int64_t a = orderKey(low);
  std::int64_t b = orderKey(high);
  if (a == b || lowProbe.samePlan(highProbe)) return found;
  const std::size_t budget = static_cast<std::size_t>(std::max(maxSwitches, 0));
  // A sweep may run downwards; the search runs upwards and the switches are
  // listed in the sweep's direction.
  const bool downwards = a > b;
  const bool within =
      downwards ? halve(model, index, b, highProbe, a, lowProbe, budget, found, workspace)
                : halve(model, index, a, lowProbe, b, highProbe, budget, found, workspace);
  if (!within) {
    const int count = static_cast<int>(found.size());
    return {SwitchPoint{index, low, lowProbe, high, highProbe, count}};
  }
  if (downwards) {
    std::vector<SwitchPoint> reversed(found.rbegin(), found.rend());
    for (SwitchPoint& s : reversed) {
      std::swap(s.below, s.above);
      std::swap(s.belowProbe, s.aboveProbe);
    }
    return reversed;
  }
  return found;
}

std::vector<SwitchPoint> joinNearTies(const std::vector<SwitchPoint>& switches) {
  // A flip between plans whose E(PV) lie that close on its two sides.
  const auto tied = [](const SwitchPoint& s) {
    if (s.atLeast != 0 || s.nearTieFlips != 0 || s.belowProbe.errorNumber != 0 ||
        s.aboveProbe.errorNumber != 0) {
      return false;
    }
    const std::int64_t gap = orderKey(s.belowProbe.optimum) - orderKey(s.aboveProbe.optimum);
    return gap >= -kNearTieUlps && gap <= kNearTieUlps;
  };
  std::vector<SwitchPoint> out;
  for (std::size_t first = 0; first < switches.size();) {
    std::size_t last = first;
    while (tied(switches[first]) && last + 1 < switches.size() && tied(switches[last + 1])) {
      ++last;
    }
    // The plans of the run, each once; the run is a near tie when the plan
    // comes back to one it had, not when it passes through new plans.
    std::vector<std::string> plans{switches[first].belowProbe.schedule};
    for (std::size_t k = first; k <= last; ++k) {
      const std::string& plan = switches[k].aboveProbe.schedule;
      if (std::find(plans.begin(), plans.end(), plan) == plans.end()) plans.push_back(plan);
    }
    if (last == first || plans.size() == last - first + 2) {
      out.insert(out.end(), switches.begin() + static_cast<std::ptrdiff_t>(first),
                 switches.begin() + static_cast<std::ptrdiff_t>(last + 1));
      first = last + 1;
      continue;
    }
    SwitchPoint tie = switches[first];
    tie.above = switches[last].above;
    tie.aboveProbe = switches[last].aboveProbe;
    tie.nearTieFlips = static_cast<int>(last - first + 1);
    tie.plans = std::move(plans);
    out.push_back(std::move(tie));
    first = last + 1;
  }
  return out;
}

int interiorProbes(const SweepRequest& request, const Probe& low, const Probe& high) {
  if (!low.samePlan(high)) return 0;
  if (low.errorNumber != 0 && high.errorNumber != 0) {
    return std::max(request.refine, kStoppedProbes);
  }
  return request.refine > 0 ? request.refine : -1;
}

std::vector<SwitchPoint> intervalSwitches(const SweepRequest& request, const SweepPoint& low,
                                          const SweepPoint& high, SolveWorkspace* workspace) {
  const std::size_t k = low.index;
  const int inside = interiorProbes(request, low.probe, high.probe);
  std::vector<SwitchPoint> found;
  if (inside < 0) return found;
  // The interval's ends with its interior points between them, searched
  // pair by pair.
  std::vector<std::pair<float, Probe>> chain{{low.value, low.probe}};
  for (int m = 1; m <= inside; ++m) {
    const double position = static_cast<double>(k) + static_cast<double>(m) / (inside + 1);
    const float value =
        storedValueOf(request.from + (request.to - request.from) * position / request.steps);
    if (value == chain.back().first || value == high.value) continue;
    chain.emplace_back(value, probeAt(request.model, value, workspace));
  }
  chain.emplace_back(high.value, high.probe);
  // The budget is the interval's: once its pieces together pass it, the
  // whole interval is the one record.
  for (std::size_t c = 0; c + 1 < chain.size(); ++c) {
    const int left = request.maxSwitches - static_cast<int>(found.size());
    std::vector<SwitchPoint> part =
        findSwitches(request.model, k, chain[c].first, chain[c].second, chain[c + 1].first,
                     chain[c + 1].second, left, workspace);
    if (!part.empty() && part.front().atLeast > 0) {
      const int atLeast = static_cast<int>(found.size()) + part.front().atLeast;
      found = {SwitchPoint{k, low.value, low.probe, high.value, high.probe, atLeast}};
      break;
    }
    found.insert(found.end(), part.begin(), part.end());
  }
  return joinNearTies(found);
}

namespace {

// The shard's points from index `first` (one of them) up to `stop`, with the
// switches of the intervals that start at them.
SweepResult sweepBlock(const SweepRequest& request, std::size_t first, std::size_t stop) {
  const std::size_t count = static_cast<std::size_t>(request.steps) + 1;
  const std::size_t shards = static_cast<std::size_t>(request.shard.count);
  // The block's points, and the points before and after each (for whether
  // the plan changed, and for the interval that starts at it), which may
  // belong to other shards or blocks: no more than three points per point
  // of the block are held.
  std::vector<std::size_t> wanted;  // increasing, each once
  const auto want = [&](std::size_t k) {
    if (wanted.empty() || wanted.back() < k) wanted.push_back(k);
  };
  for (std::size_t k = first; k < stop; k += shards) {
    if (k > 0) want(k - 1);
    want(k);
    if (k + 1 < count) want(k + 1);
  }
  std::vector<SweepPoint> held(wanted.size());
  forEachIndexWith<SolveWorkspace>(
      wanted.size(), request.jobs, [&](std::size_t w, SolveWorkspace& workspace) {
        SweepPoint& point = held[w];
        point.index = wanted[w];
        point.value = sweepValue(request.from, request.to, request.steps, point.index);
        point.probe = probeAt(request.model, point.value, &workspace);
      });
  // The held point of index k.
  const auto at = [&](std::size_t k) -> const SweepPoint& {
    return held[static_cast<std::size_t>(std::lower_bound(wanted.begin(), wanted.end(), k) -
                                         wanted.begin())];
  };
  SweepResult result;
  std::vector<std::size_t> intervals;
  for (std::size_t k = first; k < stop; k += shards) {
    SweepPoint point = at(k);
    if (k > 0) point.changed = !point.probe.samePlan(at(k - 1).probe);
    point.intervalSearched =
        k + 1 < count && interiorProbes(request, point.probe, at(k + 1).probe) >= 0;
    result.points.push_back(point);
    if (point.intervalSearched) intervals.push_back(k);
  }
  std::vector<std::vector<SwitchPoint>> found(intervals.size());
  forEachIndexWith<SolveWorkspace>(
      intervals.size(), request.jobs, [&](std::size_t n, SolveWorkspace& workspace) {
        const std::size_t k = intervals[n];
        found[n] = intervalSwitches(request, at(k), at(k + 1), &workspace);
      });
  for (std::vector<SwitchPoint>& each : found) {
    result.switches.insert(result.switches.end(), each.begin(), each.end());
  }
  return result;
}

}  // namespace

bool streamSweep(const SweepRequest& request, const std::function<bool(const SweepResult&)>& sink,
                 std::size_t blockPoints) {
  const std::size_t count = static_cast<std::size_t>(request.steps) + 1;
  const std::size_t shards = static_cast<std::size_t>(request.shard.count);
  const std::size_t perBlock = std::max<std::size_t>(blockPoints, 1);
  for (std::size_t first = static_cast<std::size_t>(request.shard.index - 1); first < count;
       first += perBlock * shards) {
    const std::size_t stop = std::min(count, first + perBlock * shards);
    if (!sink(sweepBlock(request, first, stop))) return false;
  }
  return true;
}

SweepResult runSweep(const SweepRequest& request) {
  SweepResult all;
  streamSweep(request, [&](const SweepResult& block) {
    all.points.insert(all.points.end(), block.points.begin(), block.points.end());
    all.switches.insert(all.switches.end(), block.switches.begin(), block.switches.end());
    return true;
  });
  return all;
}

}  // namespace voran
