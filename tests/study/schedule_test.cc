// Schedules of the user's own: the optimal plan given as a schedule is worth
// the optimum exactly on every model of the repository; a delayed entry is
// worth what the run's tables say the delayed start is worth; a schedule that
// cannot be followed is refused with the offending entry named.
#include "study/schedule.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "runtime/arithmetic_mode.h"
#include "study/move_arithmetic.h"
#include "study/study.h"
#include "support/model_fixture.h"
#include "support/repository_models.h"

namespace voran::testing {
namespace {

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

std::string exampleModel() { return crlfLines(exampleModelLines()); }

ScheduleEvaluation evaluated(const ModelStudy& study, const std::string& text) {
  const ScheduleParse parse = parseSchedule(text, study.model());
  EXPECT_EQ(parse.error, "") << text;
  const ArithmeticScope arithmetic;
  return evaluateSchedule(study.model(), parse.entries);
}

TEST(ScheduleTest, TheOptimalPlanAsAScheduleFallsShortByExactlyNothing) {
  int loading = 0;
  for (const RepositoryModel& model : repositoryModels()) {
    SCOPED_TRACE(model.name);
    const ModelStudy study = studyModel(model.bytes);
    if (!study.loads()) continue;
    ++loading;
    std::string text;
    for (const PlanEntry& entry : study.plan) {
      if (!text.empty()) text += ',';
      text += std::to_string(entry.period);
      text += ':';
      text += std::to_string(entry.partialState);
    }
    const ScheduleEvaluation evaluation = evaluated(study, text);
    EXPECT_EQ(bits(evaluation.valuation.value), bits(study.model().presentValue.v[1][1]));
    EXPECT_EQ(bits(evaluation.shortfall), bits(0.0f));
    // A path that ends in a state without a value stays there, as here.
    if (study.path.shownPeriods == studiedPeriodCount(study.model())) {
      EXPECT_EQ(evaluation.departsInPeriod, 0);
    }
  }
  EXPECT_GE(loading, 10);
}

TEST(ScheduleTest, EnteringOnePeriodLateIsWorthTheTablesValueOfTheLateStart) {
  const ModelStudy study = studyModel(exampleModel());
  ASSERT_TRUE(study.loads());
  const Model& model = study.model();
  // The optimal plan is 1:1,2:2. From state 1 in period 2 the optimum enters
  // 1 in period 2 and 2 in period 3; period 1 earns nothing, so the delayed
  // plan is worth presentValue(2, 1).
  ASSERT_EQ(model.nextState.v[2][1], 3);
  ASSERT_EQ(model.nextState.v[3][3], 4);
  const ScheduleEvaluation late = evaluated(study, "2:1,3:2");
  EXPECT_EQ(bits(late.valuation.value), bits(model.presentValue.v[2][1]));
  EXPECT_EQ(bits(late.shortfall),
            bits(static_cast<float>(static_cast<Ext>(model.presentValue.v[1][1]) -
                                    static_cast<Ext>(model.presentValue.v[2][1]))));
  EXPECT_GT(late.shortfall, 0);
  EXPECT_EQ(late.departsInPeriod, 1);

  // Only the second entry late: the first period is the optimal plan's, the
  // rest is worth presentValue(3, 3) after a period in state 3.
  const ScheduleEvaluation second = evaluated(study, " 3:2 , 1:1 ");
  EXPECT_EQ(second.departsInPeriod, 2);
  const ArithmeticScope arithmetic;
  const float fromPeriod2 =
      moveValue(stateRevenue(model, 3), periodDiscount(model, 2), model.presentValue.v[3][3]);
  const float expected =
      moveValue(moveProfit(model, 1, 1, 0), periodDiscount(model, 1), fromPeriod2);
  EXPECT_EQ(bits(second.valuation.value), bits(expected));
  EXPECT_LT(second.valuation.value, model.presentValue.v[1][1]);
}

TEST(ScheduleTest, AScheduleThatCannotBeFollowedNamesTheOffendingEntry) {
  const ModelStudy study = studyModel(exampleModel());
  ASSERT_TRUE(study.loads());
  struct Case {
    const char* schedule;
    const char* message;
  };
  const Case cases[] = {
      {"1:1,1:2", "schedule entry \"1:2\": period 1 already enters a partial state (\"1:1\")"},
      {"1:1,4:1", "schedule entry \"4:1\": partial state 1 is already entered (\"1:1\")"},
      {"0:1", "schedule entry \"0:1\": period 0 is outside 1..5"},
      {"6:2", "schedule entry \"6:2\": period 6 is outside 1..5"},
      {"2:3", "schedule entry \"2:3\": partial state 3 is outside 1..2"},
      {"2:0", "schedule entry \"2:0\": partial state 0 is outside 1..2"},
      {"1:1,x", "schedule entry \"x\" is not of the form PERIOD:PARTIAL_STATE"},
      {"1:1,,2:2", "schedule entry \"\" is not of the form"},
      {"-1:1", "schedule entry \"-1:1\": period -1 is outside 1..5"},
      {"1.5:1", "schedule entry \"1.5:1\" is not of the form"},
      {"1:", "schedule entry \"1:\" is not of the form"},
  };
  for (const Case& c : cases) {
    const ScheduleParse parse = parseSchedule(c.schedule, study.model());
    EXPECT_EQ(parse.error.rfind(c.message, 0), 0u) << c.schedule << " gave: " << parse.error;
    EXPECT_TRUE(parse.entries.empty()) << c.schedule;
  }
  // No entry at all is a schedule too: it never enters anything.
  const ScheduleParse none = parseSchedule("", study.model());
  EXPECT_EQ(none.error, "");
  const ScheduleEvaluation staying = evaluated(study, "");
  EXPECT_EQ(staying.valuation.value, 0);
  EXPECT_EQ(staying.departsInPeriod, 1);
}

// No schedule can beat the optimum: every one the example's state table
// allows, each partial state entered in any period or never, falls short by
// 0 or more.
TEST(ScheduleTest, NoScheduleOfTheExampleBeatsTheOptimum) {
  const ModelStudy study = studyModel(exampleModel());
  ASSERT_TRUE(study.loads());
  int valued = 0;
  for (int first = 0; first <= 5; ++first) {
    for (int second = 0; second <= 5; ++second) {
      std::string text;
      if (first != 0) text += std::to_string(first) + ":1";
      if (second != 0) text += (text.empty() ? "" : ",") + std::to_string(second) + ":2";
      const ScheduleParse parse = parseSchedule(text, study.model());
      if (!parse.error.empty()) continue;
      ++valued;
      const ArithmeticScope arithmetic;
      const ScheduleEvaluation evaluation = evaluateSchedule(study.model(), parse.entries);
      EXPECT_GE(evaluation.shortfall, 0.0f) << text;
    }
  }
  EXPECT_GE(valued, 20);
}

// A horizon that is not a whole number has the recursion value the periods
// T, T - 1, ...; a schedule, valued in the whole periods, could then seem to
// beat the optimum (2.4 once showed a shortfall of -8.5). It is refused.
TEST(ScheduleTest, AHorizonThatIsNotWholeTakesNoSchedule) {
  struct Case {
    const char* horizon;
    bool refused;
  };
  const Case cases[] = {{"2.4", true}, {"5.5", true}, {"1.25", true}, {"3.0000002", true},
                        {"2", false},  {"5", false},  {"1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizon);
    const ModelStudy study =
        studyModel(crlfLines(editedExample(4, std::string(c.horizon) + " periods")));
    ASSERT_TRUE(study.loads());
    const ScheduleParse parse = parseSchedule("1:1", study.model());
    if (c.refused) {
      EXPECT_EQ(parse.error.rfind("a schedule cannot be valued against this model's optimum: "
                                  "its horizon T = " +
                                      std::string(c.horizon) + " is not a whole number",
                                  0),
                0u)
          << parse.error;
      EXPECT_TRUE(parse.entries.empty());
      EXPECT_NE(parseSchedule("", study.model()).error, "");
    } else {
      EXPECT_EQ(parse.error, "");
      EXPECT_EQ(parse.entries.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace voran::testing
