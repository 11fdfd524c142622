#include "sweep/sweep.h"

#include <cmath>

#include "sweep/float_order.h"
#include "sweep/parallel_runs.h"

namespace voran {

namespace {

Probe probeAt(const ModelTemplate& model, float value) {
  const float values[] = {value};
  return probeModel(model, values);
}

void halve(const ModelTemplate& model, std::size_t index, std::int64_t low, const Probe& lowProbe,
           std::int64_t high, const Probe& highProbe, std::vector<SwitchPoint>& found) {
  if (high - low <= 1) {
    found.push_back(SwitchPoint{index, fromOrderKey(low), lowProbe, fromOrderKey(high), highProbe});
    return;
  }
  const std::int64_t middle = low + (high - low) / 2;
  const Probe middleProbe = probeAt(model, fromOrderKey(middle));
  if (!middleProbe.samePlan(lowProbe))
    halve(model, index, low, lowProbe, middle, middleProbe, found);
  if (!middleProbe.samePlan(highProbe)) {
    halve(model, index, middle, middleProbe, high, highProbe, found);
  }
}

}  // namespace

float sweepValue(double from, double to, int steps, std::size_t k) {
  if (k == 0) return storedValueOf(from);
  if (static_cast<int>(k) == steps) return storedValueOf(to);
  return storedValueOf(from + (to - from) * static_cast<double>(k) / steps);
}

std::vector<SwitchPoint> findSwitches(const ModelTemplate& model, std::size_t index, float low,
                                      const Probe& lowProbe, float high, const Probe& highProbe) {
  std::vector<SwitchPoint> found;
  std::int64_t a = orderKey(low);
  std::int64_t b = orderKey(high);
  if (a == b || lowProbe.samePlan(highProbe)) return found;
  // A sweep may run downwards; the search runs upwards and the switches are
  // listed in the sweep's direction.
  const bool downwards = a > b;
  if (downwards) {
    halve(model, index, b, highProbe, a, lowProbe, found);
    std::vector<SwitchPoint> reversed(found.rbegin(), found.rend());
    for (SwitchPoint& s : reversed) {
      std::swap(s.below, s.above);
      std::swap(s.belowProbe, s.aboveProbe);
    }
    return reversed;
  }
  halve(model, index, a, lowProbe, b, highProbe, found);
  return found;
}

SweepResult runSweep(const SweepRequest& request) {
  const std::size_t count = static_cast<std::size_t>(request.steps) + 1;
  // The shard's points, and the points before and after each (for whether
  // the plan changed, and for the interval that starts at it), which may
  // belong to other shards.
  std::vector<std::size_t> wanted;
  for (std::size_t k = 0; k < count; ++k) {
    if (request.shard.holds(k) || (k > 0 && request.shard.holds(k - 1)) ||
        (k + 1 < count && request.shard.holds(k + 1))) {
      wanted.push_back(k);
    }
  }
  std::vector<SweepPoint> all(count);
  forEachIndex(wanted.size(), request.jobs, [&](std::size_t w) {
    const std::size_t k = wanted[w];
    SweepPoint& point = all[k];
    point.index = k;
    point.value = sweepValue(request.from, request.to, request.steps, k);
    point.probe = probeAt(request.model, point.value);
  });
  SweepResult result;
  std::vector<std::size_t> intervals;
  for (std::size_t k = 0; k < count; ++k) {
    if (!request.shard.holds(k)) continue;
    SweepPoint point = all[k];
    if (k > 0) point.changed = !point.probe.samePlan(all[k - 1].probe);
    result.points.push_back(point);
    if (k + 1 < count && !all[k + 1].probe.samePlan(point.probe)) intervals.push_back(k);
  }
  std::vector<std::vector<SwitchPoint>> found(intervals.size());
  forEachIndex(intervals.size(), request.jobs, [&](std::size_t n) {
    const std::size_t k = intervals[n];
    found[n] = findSwitches(request.model, k, all[k].value, all[k].probe, all[k + 1].value,
                            all[k + 1].probe);
  });
  for (std::vector<SwitchPoint>& each : found) {
    result.switches.insert(result.switches.end(), each.begin(), each.end());
  }
  return result;
}

}  // namespace voran
