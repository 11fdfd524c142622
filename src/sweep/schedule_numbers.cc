#include "sweep/schedule_numbers.h"

#include <algorithm>
#include <unordered_map>

#include "sweep/parallel_runs.h"

namespace voran {

namespace {

// Samples a thread numbers by itself before the parts are joined: enough
// that the joining, whose work grows with the parts' distinct schedules, is
// small beside it.
constexpr std::size_t kPartSamples = 4096;

// One part's schedules in the order its samples first have them.
struct PartNumbers {
  std::vector<std::string_view> schedules;
  std::vector<std::size_t> counts;
  std::vector<std::size_t> firstSample;
};

}  // namespace

std::uint32_t ScheduleNumbers::find(std::string_view schedule) const {
  const auto at = std::find(schedules.begin(), schedules.end(), schedule);
  return at == schedules.end() ? kNone : static_cast<std::uint32_t>(at - schedules.begin());
}

ScheduleNumbers numberSchedules(const std::vector<RiskSample>& samples, std::size_t count,
                                int jobs) {
  ScheduleNumbers numbers;
  count = std::min(count, samples.size());
  numbers.ofSample.assign(count, ScheduleNumbers::kNone);
  // Each part numbers its own samples' schedules in their order...
  const std::size_t partCount = (count + kPartSamples - 1) / kPartSamples;
  std::vector<PartNumbers> parts(partCount);
  forEachIndex(partCount, jobs, [&](std::size_t part) {
    PartNumbers& own = parts[part];
    std::unordered_map<std::string_view, std::uint32_t> seen;
    const std::size_t end = std::min(count, (part + 1) * kPartSamples);
    for (std::size_t k = part * kPartSamples; k < end; ++k) {
      const RiskSample& s = samples[k];
      if (s.errorNumber != 0 || s.skipped) continue;
      const auto [at, added] =
          seen.try_emplace(s.schedule, static_cast<std::uint32_t>(own.schedules.size()));
      if (added) {
        own.schedules.push_back(s.schedule);
        own.counts.push_back(0);
        own.firstSample.push_back(k);
      }
      ++own.counts[at->second];
      numbers.ofSample[k] = at->second;
    }
  });
  // ...the parts are joined in their order, which numbers every schedule in
  // the order the samples first have it, whatever the threads...
  std::unordered_map<std::string_view, std::uint32_t> all;
  std::vector<std::vector<std::uint32_t>> renumbered(partCount);
  for (std::size_t part = 0; part < partCount; ++part) {
    const PartNumbers& own = parts[part];
    for (std::size_t n = 0; n < own.schedules.size(); ++n) {
      const auto [at, added] =
          all.try_emplace(own.schedules[n], static_cast<std::uint32_t>(numbers.schedules.size()));
      if (added) {
        numbers.schedules.push_back(own.schedules[n]);
        numbers.counts.push_back(0);
        numbers.firstSample.push_back(own.firstSample[n]);
      }
      numbers.counts[at->second] += own.counts[n];
      renumbered[part].push_back(at->second);
    }
  }
  // ...and each sample is given its schedule's number among all.
  forEachIndex(partCount, jobs, [&](std::size_t part) {
    const std::size_t end = std::min(count, (part + 1) * kPartSamples);
    for (std::size_t k = part * kPartSamples; k < end; ++k) {
      std::uint32_t& number = numbers.ofSample[k];
      if (number != ScheduleNumbers::kNone) number = renumbered[part][number];
    }
  });
  return numbers;
}

}  // namespace voran
