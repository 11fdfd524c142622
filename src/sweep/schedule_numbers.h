// The optimal schedules of a risk run's samples, each distinct one numbered
// once, so that counting the samples of each and telling whether a sample's
// schedule is a plan's compare numbers and not texts.
#ifndef VORAN_SWEEP_SCHEDULE_NUMBERS_H_
#define VORAN_SWEEP_SCHEDULE_NUMBERS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sweep/risk.h"

namespace voran {

struct ScheduleNumbers {
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  // By number, in the order the samples first have them: the schedule (the
  // text of that first sample), the samples that have it and the first.
  std::vector<std::string_view> schedules;
  std::vector<std::size_t> counts;
  std::vector<std::size_t> firstSample;
  // By sample: its schedule's number; kNone for a sample that another
  // shard holds or whose run stopped.
  std::vector<std::uint32_t> ofSample;

  // The number of `schedule`, kNone when no sample has it.
  std::uint32_t find(std::string_view schedule) const;
};

// The schedules of samples[0..count), numbered on up to `jobs` threads; the
// same numbers for any number of threads. The numbers refer to the samples'
// texts, which must outlive them.
ScheduleNumbers numberSchedules(const std::vector<RiskSample>& samples, std::size_t count,
                                int jobs);

}  // namespace voran

#endif  // VORAN_SWEEP_SCHEDULE_NUMBERS_H_
