// The numbering of the samples' optimal schedules on several threads and in
// parts, against one plain pass over the samples in their order: the same
// schedules in the same order, the same counts, first samples and numbers,
// with samples that stopped or that another shard holds left out.
#include "sweep/schedule_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace voran::testing {
namespace {

ScheduleNumbers numberedInOnePass(const std::vector<RiskSample>& samples) {
  ScheduleNumbers numbers;
  std::map<std::string, std::uint32_t> seen;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const RiskSample& s = samples[k];
    std::uint32_t number = ScheduleNumbers::kNone;
    if (s.errorNumber == 0 && !s.skipped) {
      const auto [at, added] =
          seen.try_emplace(s.schedule, static_cast<std::uint32_t>(numbers.schedules.size()));
      if (added) {
        numbers.schedules.push_back(s.schedule);
        numbers.counts.push_back(0);
        numbers.firstSample.push_back(k);
      }
      ++numbers.counts[at->second];
      number = at->second;
    }
    numbers.ofSample.push_back(number);
  }
  return numbers;
}

TEST(ScheduleNumbersTest, ThreadsAndPartsNumberAsOnePassInTheSamplesOrder) {
  std::mt19937 random(12);
  // Up to a few parts of samples; schedules that first turn up late, in a
  // later part than the one before; the empty schedule (entering nothing).
  for (const std::size_t count : {0u, 1u, 4095u, 4097u, 20000u}) {
    std::vector<RiskSample> samples(count);
    for (std::size_t k = 0; k < count; ++k) {
      RiskSample& s = samples[k];
      const unsigned pick = random() % 100;
      s.schedule = pick < 60   ? "1:8,2:7,3:6,4:5,5:4,6:3,7:2,8:1"
                   : pick < 90 ? "1:8,2:7,3:6,4:4,5:5,6:3,7:2,8:1"
                   : pick < 95 ? ""
                               : "1:" + std::to_string(random() % (k / 1000 + 1));
      if (random() % 17 == 0) s.errorNumber = 6;
      if (random() % 23 == 0) s.skipped = true;
    }
    const ScheduleNumbers expected = numberedInOnePass(samples);
    for (const int jobs : {1, 3, 8}) {
      SCOPED_TRACE(std::to_string(count) + " samples, " + std::to_string(jobs) + " threads");
      const ScheduleNumbers got = numberSchedules(samples, count, jobs);
      EXPECT_EQ(got.schedules, expected.schedules);
      EXPECT_EQ(got.counts, expected.counts);
      EXPECT_EQ(got.firstSample, expected.firstSample);
      EXPECT_EQ(got.ofSample, expected.ofSample);
      for (std::size_t n = 0; n < expected.schedules.size(); ++n) {
        EXPECT_EQ(got.find(expected.schedules[n]), n);
      }
      EXPECT_EQ(got.find("no sample's schedule"), ScheduleNumbers::kNone);
    }
  }
  // Only the first samples, as the pilot numbers them.
  std::vector<RiskSample> samples(5000);
  for (std::size_t k = 0; k < samples.size(); ++k) samples[k].schedule = std::to_string(k % 7);
  const ScheduleNumbers first = numberSchedules(samples, 10, 4);
  EXPECT_EQ(first.ofSample.size(), 10u);
  EXPECT_EQ(first.schedules.size(), 7u);
  EXPECT_EQ(first.counts[0], 2u);
}

}  // namespace
}  // namespace voran::testing
