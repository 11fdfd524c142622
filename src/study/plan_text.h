// The text of `voran-study plan` for a person: the model, the optimum, the
// optimal plan, its cash flows period by period with the running E(PV),
// what each partial state is worth and, when asked for, a schedule of the
// user's own set against the optimal plan.
#ifndef VORAN_STUDY_PLAN_TEXT_H_
#define VORAN_STUDY_PLAN_TEXT_H_

#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "study/schedule.h"
#include "study/study.h"

namespace voran {

// The entries (each with a period and a partial state: a plan's, or a
// schedule's as --schedule reads it) in the form --schedule reads: "1:1,2:2";
// "" for none.
template <typename Entries>
std::string scheduleText(const Entries& entries) {
  std::string text;
  // Without temporary strings, and in one block for schedules of periods and
  // partial states of up to two digits ("12:3,"): a sweep's point and a risk
  // sample make one each.
  text.reserve(6 * entries.size());
  for (const auto& entry : entries) {
    char period[12];
    char partialState[12];
    const char* const periodEnd = std::to_chars(period, period + 12, entry.period).ptr;
    const char* const stateEnd =
        std::to_chars(partialState, partialState + 12, entry.partialState).ptr;
    if (!text.empty()) text += ',';
    text.append(period, static_cast<std::size_t>(periodEnd - period));
    text += ':';
    text.append(partialState, static_cast<std::size_t>(stateEnd - partialState));
  }
  return text;
}

// The sections of the text, shared with the plan of a wide model: the table
// of entries, the cash flows (the partial states entered in a state from
// `enteredOf`; `marked` tells whether a value counts as -999999), their
// legends, and what each partial state is worth.
std::string planTable(const std::vector<PlanEntry>& plan);
// The text from the model file's name down to the heading of the cash flows:
// the model, the optimum and the optimal plan.
std::string planOpening(const ModelParameters& p, std::string_view path, float optimum,
                        const std::vector<PlanEntry>& plan);
// What stands for the cash flows when they stop with a run-time error or the
// model has no period; "" when they are shown.
std::string cashFlowStop(int cashFlowError, int shownPeriods);
std::string cashFlowTable(const PathValuation& valuation, int shownPeriods,
                          const std::function<std::vector<int>(int)>& enteredOf, bool& marked);
extern const std::string_view kCashFlowLegend;
extern const std::string_view kNoMoveLegend;
std::string worthSection(const std::vector<PartialStateWorth>& worth, float optimum);
// The section of a schedule set against the optimal plan: `plan` its
// entries, `optimalPath` the optimal plan's states, `enteredByMove` the
// partial state a move between two states enters (0: none).
std::string scheduleSection(const ScheduleEvaluation& schedule, const std::vector<PlanEntry>& plan,
                            const StatePath& optimalPath,
                            const std::function<std::vector<int>(int)>& enteredOf,
                            const std::function<int(int, int)>& enteredByMove);

// REQUIRES: study.loads(). `schedule` may be null.
std::string renderPlanText(const ModelStudy& study, std::string_view path,
                           const ScheduleEvaluation* schedule);

}  // namespace voran

#endif  // VORAN_STUDY_PLAN_TEXT_H_
