#include "study/wide_study.h"

#include <bit>
#include <cstdint>

#include "check/shown_text.h"
#include "engine/move_arithmetic.h"
#include "runtime/arithmetic_mode.h"
#include "study/path_values.h"
#include "study/plan_text.h"
#include "study/tables.h"

namespace voran {

namespace {

bool sameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The partial state the move from s to s2 enters, 0 for none (a path only
// holds feasible moves).
int enteredBy(int partials, int s, int s2) {
  const auto added = static_cast<std::uint32_t>((s2 - 1) & ~(s - 1));
  return added == 0 ? 0 : partials - std::countr_zero(added);
}

}  // namespace

std::vector<int> wideEnteredPartialStates(int partials, int s) {
  std::vector<int> entered;
  for (int i = 1; i <= partials; ++i) {
    if (((s - 1) >> (partials - i) & 1) != 0) entered.push_back(i);
  }
  return entered;
}

StatePath wideOptimalPath(const WideSolution& solution) {
  const int periods = solution.periods;
  StatePath path;
  path.shownPeriods = periods;
  int state = 1;
  path.states.push_back(state);
  for (int t = 1; t <= periods; ++t) {
    const int next = solution.nextState(t, state);
    if (next == 0 && path.shownPeriods == periods) path.shownPeriods = t;
    if (next != 0 && path.shownPeriods == periods) state = next;
    path.states.push_back(state);
  }
  return path;
}

std::vector<PlanEntry> widePathEntries(const WideModel& model, const WideSolution& solution,
                                       const StatePath& path) {
  std::vector<PlanEntry> entries;
  for (int t = 1; t <= path.shownPeriods; ++t) {
    const int from = path.states[static_cast<std::size_t>(t - 1)];
    const int to = path.states[static_cast<std::size_t>(t)];
    const int entered = enteredBy(solution.partials, from, to);
    if (entered <= 0) continue;
    int via = 0;
    const float cost =
        wideEntryCost(model, solution.partials, static_cast<std::uint32_t>(from - 1), entered, via);
    entries.push_back(PlanEntry{t, entered, via, cost, from, to});
  }
  return entries;
}

PathValuation wideValuePath(const WideModel& model, const WideSolution& solution,
                            const StatePath& path) {
  const int periods = static_cast<int>(path.states.size()) - 1;
  PathValuation valuation;
  valuation.periods.resize(static_cast<std::size_t>(periods > 0 ? periods : 0));
  // The boundary: nothing is earned after the horizon.
  float value = 0;
  for (int t = periods; t >= 1; --t) {
    PeriodCashFlow& flow = valuation.periods[static_cast<std::size_t>(t - 1)];
    const int s = path.states[static_cast<std::size_t>(t - 1)];
    const int next = path.states[static_cast<std::size_t>(t)];
    flow.period = t;
    flow.state = s;
    flow.entered = enteredBy(solution.partials, s, next);
    flow.entryCost = flow.entered > 0
                         ? wideEntryCost(model, solution.partials,
                                         static_cast<std::uint32_t>(s - 1), flow.entered, flow.via)
                         : 0;
    flow.discount = periodDiscount(model.parameters.interestRate, static_cast<float>(t));
    flow.revenue = solution.revenue[static_cast<std::size_t>(s - 1)];
    flow.profit = flow.entered > 0 ? subtractEntryCost(flow.revenue, flow.entryCost) : flow.revenue;
    value = closePeriod(flow, value);
  }
  valuation.value = value;
  return valuation;
}

ScheduleFrame wideScheduleFrame(const WideSolution& solution, float horizon) {
  const int partials = solution.partials;
  // The binary numbering: state s holds the bits of s - 1, partial state i
  // the bit of 2^(N - i); entering it adds that bit.
  return ScheduleFrame{solution.periods, partials, horizon, [partials](int state, int partial) {
                         const int bit = 1 << (partials - partial);
                         return ((state - 1) & bit) != 0 ? 0 : state + bit;
                       }};
}

ScheduleEvaluation evaluateWideSchedule(const WideModel& model, const WideSolution& solution,
                                        const std::vector<ScheduledEntry>& entries) {
  ScheduleEvaluation evaluation;
  evaluation.path = schedulePath(wideScheduleFrame(solution, model.parameters.horizon), entries);
  evaluation.valuation = wideValuePath(model, solution, evaluation.path);
  evaluation.optimum = solution.periods > 0 ? solution.firstRow[0] : 0;
  evaluation.shortfall = storeFloat(static_cast<Ext>(evaluation.optimum) -
                                    static_cast<Ext>(evaluation.valuation.value));
  checkFault(Stmt::kMoveValue);
  evaluation.departsInPeriod = firstDeparture(evaluation.path, wideOptimalPath(solution));
  return evaluation;
}

bool wideCashFlowsReproduceTables(const WideModel& model, const WideSolution& solution,
                                  const StatePath& path, const PathValuation& valuation,
                                  std::vector<float>& block) {
  const float optimum = solution.periods > 0 ? solution.firstRow[0] : 0;
  if (!sameBits(valuation.value, optimum)) return false;
  const int spacing = solution.checkpointSpacing;
  for (int first = 1; first <= path.shownPeriods; first += spacing) {
    const int last =
        first + spacing - 1 < solution.periods ? first + spacing - 1 : solution.periods;
    wideRows(model, solution, first, last, block);
    for (int t = first; t <= last && t <= path.shownPeriods; ++t) {
      const PeriodCashFlow& flow = valuation.periods[static_cast<std::size_t>(t - 1)];
      const float table =
          block[static_cast<std::size_t>(t - first) * static_cast<std::size_t>(solution.states) +
                static_cast<std::size_t>(flow.state - 1)];
      if (!sameBits(flow.value, table)) return false;
    }
  }
  return true;
}

std::vector<PartialStateWorth> wideWorthOfPartialStates(const WideModel& model, int partials,
                                                        float optimum) {
  std::vector<PartialStateWorth> worth;
  for (int i = 1; i <= partials; ++i) {
    PartialStateWorth entry;
    entry.partialState = i;
    WideSolution without;
    const ArithmeticScope arithmetic;
    try {
      solveWide(model, WideOptions{i, false}, without);
      entry.valueWithout = without.periods > 0 ? without.firstRow[0] : 0;
      entry.difference =
          storeFloat(static_cast<Ext>(optimum) - static_cast<Ext>(entry.valueWithout));
      checkFault(Stmt::kMoveValue);
      entry.planWithout = widePathEntries(model, without, wideOptimalPath(without));
    } catch (const RunError& error) {
      entry.errorNumber = error.number;
      entry.errorLocation = error.location;
    }
    worth.push_back(std::move(entry));
  }
  return worth;
}

std::string renderWidePlanText(WideRun& run, std::string_view path,
                               const ScheduleEvaluation* schedule) {
  const WideModel& model = *run.model;
  const ModelParameters& p = model.parameters;
  const int partials = run.solution.partials;
  std::string out = "Model file " + std::string(path) + "\n";
  out += "  " + visibleBytes(p.title) + "\n";
  out += "  N = " + storedNumberText(p.partialStateCount) + ", T = " + storedNumberText(p.horizon) +
         ", " + storedNumberText(p.stateCount) + (p.stateCount == 1 ? " state" : " states") + "\n";
  const float optimum = run.solution.periods > 0 ? run.solution.firstRow[0] : 0;
  out +=
      "\nOptimal E(PV) from the empty state (state 1 in period 1): " + storedNumberText(optimum) +
      "\n";

  const StatePath statePath = wideOptimalPath(run.solution);
  const std::vector<PlanEntry> plan = widePathEntries(model, run.solution, statePath);
  const std::string asSchedule = scheduleText(plan);
  out +=
      "\nOptimal plan" + (asSchedule.empty() ? "" : " (as a schedule: " + asSchedule + ")") + "\n";
  out += planTable(plan);

  out += "\nCash flows along the optimal path\n";
  PathValuation cashFlows;
  int cashFlowError = 0;
  {
    const ArithmeticScope arithmetic;
    try {
      cashFlows = wideValuePath(model, run.solution, statePath);
    } catch (const RunError& error) {
      cashFlowError = error.number;
    }
  }
  if (cashFlowError != 0) {
    out += "  The cash flows stop with error " + std::to_string(cashFlowError) + ".\n";
  } else if (statePath.shownPeriods == 0) {
    out += "  The model has no period.\n";
  } else {
    bool marked = false;
    out += cashFlowTable(
        cashFlows, statePath.shownPeriods,
        [&](int s) { return wideEnteredPartialStates(partials, s); }, marked);
    out += kCashFlowLegend;
    out += sameBits(cashFlows.value, optimum)
               ? "  the discounted cash flows give the optimal E(PV) exactly.\n"
               : "  the discounted cash flows do not give the optimal E(PV) here.\n";
    if (marked) out += kNoMoveLegend;
    if (statePath.shownPeriods < run.solution.periods) {
      out += "  The report's path ends after period " + std::to_string(statePath.shownPeriods) +
             " (next state 0).\n";
    }
  }

  // The schedule's section comes last, but is made while the solution is
  // still held.
  std::string scheduleShown;
  if (schedule != nullptr) {
    scheduleShown = scheduleSection(
        *schedule, widePathEntries(model, run.solution, schedule->path), statePath,
        [&](int s) { return wideEnteredPartialStates(partials, s); },
        [&](int s, int s2) { return enteredBy(partials, s, s2); });
  }

  // What each partial state is worth: the run's solution is let go first, so
  // that each solve without a partial state takes the same memory again.
  run.solution = WideSolution{};
  const std::vector<PartialStateWorth> worth = wideWorthOfPartialStates(model, partials, optimum);
  out += worthSection(worth, optimum);
  out += scheduleShown;
  return out;
}

bool writeWideTablesCsv(const WideRun& run, const std::function<bool(std::string_view)>& write) {
  const WideModel& model = *run.model;
  const WideSolution& solution = run.solution;
  const int states = solution.states;
  const int partials = solution.partials;
  // renderTablesCsv writes its header before the rows of every piece; the
  // header goes out once, with the first piece.
  bool header = true;
  const auto writeRows = [&](const std::vector<TableRow>& rows) {
    std::string text = renderTablesCsv(rows, partials);
    if (!header) text.erase(0, text.find("\r\n") + 2);
    header = false;
    return write(text);
  };
  if (solution.periods == 0) return writeRows({});
  std::vector<float> block;
  std::vector<TableRow> rows;
  // About a megabyte of text per piece.
  constexpr int kRowsPerPiece = 16384;
  int pathState = 1;
  const int spacing = solution.checkpointSpacing;
  for (int first = 1; first <= solution.periods; first += spacing) {
    const int last =
        first + spacing - 1 < solution.periods ? first + spacing - 1 : solution.periods;
    wideRows(model, solution, first, last, block);
    for (int t = first; t <= last; ++t) {
      const float* values = block.data() + static_cast<std::size_t>(t - first) * states;
      for (int s = 1; s <= states; ++s) {
        TableRow row;
        row.period = t;
        row.state = s;
        row.entered = wideEnteredPartialStates(partials, s);
        row.presentValue = values[s - 1];
        row.nextState = solution.nextState(t, s);
        const std::uint8_t d = solution.at(t, s);
        row.decision = d != kWideStay && d != kWideNoMove ? d : 0;
        if (row.decision > 0) {
          wideEntryCost(model, partials, static_cast<std::uint32_t>(s - 1), row.decision, row.via);
        }
        row.onPath = s == pathState;
        rows.push_back(std::move(row));
        if (static_cast<int>(rows.size()) == kRowsPerPiece) {
          if (!writeRows(rows)) return false;
          rows.clear();
        }
      }
      pathState = solution.nextState(t, pathState);
    }
  }
  return rows.empty() && !header ? true : writeRows(rows);
}

}  // namespace voran
