/*
 * Turns the decisions of a solved wide model into a plan, its cash flows, the worth of each
 * partial state, and the tables as CSV or JSON. The path is read first; entries, cash flows and
 * the check against the tables are all derived from it by looking up decisions, revenues and
 * discounts in the solution. studyWidePlan gives up the run's solution before it solves once more
 * per partial state, so whatever needs that solution must be taken before, and writeWideStudyJson
 * solves the run again before it writes rows. Rows are recomputed in blocks and passed on one at a
 * time, then written in pieces.
 */
#include "study/wide_study.h"

#include <bit>
#include <cstdint>
#include <stdexcept>

#include "check/shown_text.h"
#include "engine/move_arithmetic.h"
#include "runtime/arithmetic_mode.h"
#include "study/path_values.h"
#include "study/plan_text.h"
#include "study/study_json.h"
#include "study/tables.h"

namespace voran {

namespace {

// Stricter than ==: 0 and -0 count as different, and a NaN equals itself when its bits are the
// same. "Exactly" in the plan's text rests on this.
bool sameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The partial state the move from s to s2 enters, 0 for none (a path only
// holds feasible moves).
int enteredBy(int partials, int s, int s2) {
  // The bits s2 has and s lacks. With 3 partial states, from 1 to 5 is 100 in binary over 000: two
  // trailing zeros, so 3 - 2 = partial state 1 is entered. The count is taken from the lowest bit
  // alone, so a move must add at most one.
  const auto added = static_cast<std::uint32_t>((s2 - 1) & ~(s - 1));
  return added == 0 ? 0 : partials - std::countr_zero(added);
}

}  // namespace

// Partial state 1 is the highest bit, so counting i upwards reads the bits from the top and gives
// increasing order. With 3 partial states, state 6 holds 6 - 1 = 101 in binary, which gives 1 and
// 3.
std::vector<int> wideEnteredPartialStates(int partials, int s) {
  std::vector<int> entered;
  for (int i = 1; i <= partials; ++i) {
    if (((s - 1) >> (partials - i) & 1) != 0) entered.push_back(i);
  }
  return entered;
}

// Builds periods + 1 states: states[t - 1] is the state during period t, states[t] the one after
// it. The vector keeps that length even when the path ends early, since wideValuePath takes its
// number of periods from it.
StatePath wideOptimalPath(const WideSolution& solution) {
  const int periods = solution.periods;
  StatePath path;
  path.shownPeriods = periods;
  int state = 1;
  path.states.push_back(state);
  for (int t = 1; t <= periods; ++t) {
    const int next = solution.nextState(t, state);
    // shownPeriods still equal to periods means that the path has not ended. With 5 periods and
    // next state 0 in period 3, shownPeriods becomes 3 and the state is frozen, so states[2] to
    // states[5] are the same.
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
    // Nothing was entered: the path stayed, or it ended in this period and its state was repeated.
    if (entered <= 0) continue;
    int via = 0;
    const float cost =
        wideEntryCost(model, solution.partials, static_cast<std::uint32_t>(from - 1), entered, via);
    entries.push_back(PlanEntry{t, entered, via, cost, from, to});
  }
  return entries;
}

// Works from the last period back, because the value of each period is built on the one after it.
// It covers every period in `path`, also those past shownPeriods, where the repeated state counts
// as a stay with no entry cost.
PathValuation wideValuePath(const WideModel& model, const WideSolution& solution,
                            const StatePath& path) {
  const int periods = static_cast<int>(path.states.size()) - 1;
  PathValuation valuation;
  // A path with no states gives -1 periods, which would become a huge size without this guard.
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
                         // With 3 partial states, entering 2 has bit 2: from state 5 (100 in
                         // binary) it leads to 7 (110), while from state 3 (010) the bit is
                         // already set and the answer is 0, no such move. Adding is enough because
                         // the bit is known to be clear. `partials` is captured by value, so the
                         // frame does not depend on the solution staying alive.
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
  // Optimum less schedule, so a positive shortfall is what the schedule loses. The difference is
  // formed in Ext and narrowed to float once; checkFault then throws if the arithmetic faulted,
  // before the number is used.
  evaluation.shortfall = storeFloat(static_cast<Ext>(evaluation.optimum) -
                                    static_cast<Ext>(evaluation.valuation.value));
  checkFault(Stmt::kMoveValue);
  evaluation.departsInPeriod = firstDeparture(evaluation.path, wideOptimalPath(solution));
  return evaluation;
}

// Recomputes each shown period's value from the decision table and compares it bit for bit with
// the running value. A mismatch does not end the loop, so a fault in an earlier period is still
// thrown.
bool wideCashFlowsReproduceTables(const WideModel& model, const WideSolution& solution,
                                  const StatePath& path, const PathValuation& valuation) {
  const float optimum = solution.periods > 0 ? solution.firstRow[0] : 0;
  bool same = sameBits(valuation.value, optimum);
  // presentValue(t, s) of the path's state, from the last period it shows
  // back: along the optimal path each period's value is made from the next
  // period's state's, by the statements wideRows recomputes the tables by.
  float next = 0;  // the boundary's, after the last period
  for (int t = path.shownPeriods; t >= 1; --t) {
    const int s = path.states[static_cast<std::size_t>(t - 1)];
    const std::uint8_t d = solution.at(t, s);
    const float discount = solution.discount[static_cast<std::size_t>(t - 1)];
    const float revenue = solution.revenue[static_cast<std::size_t>(s - 1)];
    // Stands when the decision is kWideNoMove; `next` has no part in it then. Only a stay or an
    // entry builds on the following period's value.
    float value = kNoMoveValue;
    if (d == kWideStay) {
      value = moveValue(revenue, discount, next);
    } else if (d != kWideNoMove) {
      int via = 0;
      const float cost =
          wideEntryCost(model, solution.partials, static_cast<std::uint32_t>(s - 1), d, via);
      value = moveValue(subtractEntryCost(revenue, cost), discount, next);
    }
    if (!sameBits(valuation.periods[static_cast<std::size_t>(t - 1)].value, value)) same = false;
    next = value;
  }
  return same;
}

// `optimum` comes in as a number because the solution it was read from may already be released.
// Each `without` lives for one round of the loop, so its memory is free before the next solve
// begins.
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
      // A fault belongs to this partial state alone: it is recorded in the entry, which is still
      // added, and the loop goes on. The list therefore has one entry for each partial state, at
      // [i - 1].
      entry.errorNumber = error.number;
      entry.errorLocation = error.location;
    }
    worth.push_back(std::move(entry));
  }
  return worth;
}

WidePlan studyWidePlan(WideRun& run, const ScheduleEvaluation* schedule) {
  const WideModel& model = *run.model;
  // Copied now, because the solution is emptied below and the worth still needs the number.
  const int partials = run.solution.partials;
  WidePlan study;
  study.optimum = run.solution.periods > 0 ? run.solution.firstRow[0] : 0;
  study.path = wideOptimalPath(run.solution);
  study.plan = widePathEntries(model, run.solution, study.path);
  {
    const ArithmeticScope arithmetic;
    try {
      study.cashFlows = wideValuePath(model, run.solution, study.path);
      study.cashFlowsReproduceTables =
          wideCashFlowsReproduceTables(model, run.solution, study.path, study.cashFlows);
    } catch (const RunError& error) {
      // A fault in the cash flows does not stop the study: the error number is kept,
      // cashFlowsReproduceTables stays false and the worth is still worked out.
      study.cashFlowError = error.number;
    }
  }
  if (schedule != nullptr) {
    study.scheduleEntries = widePathEntries(model, run.solution, schedule->path);
  }

  // What each partial state is worth: the run's solution is let go first, so
  // that each solve without a partial state takes the same memory again.
  run.solution = WideSolution{};
  run.solved = false;
  study.worth = wideWorthOfPartialStates(model, partials, study.optimum);
  return study;
}

std::string renderWidePlanText(WideRun& run, std::string_view path,
                               const ScheduleEvaluation* schedule) {
  const WideModel& model = *run.model;
  const ModelParameters& p = model.parameters;
  // Both numbers are copied before studyWidePlan releases the solution; reading them from `run`
  // afterwards would give those of an empty one.
  const int partials = run.solution.partials;
  const int periods = run.solution.periods;
  const WidePlan study = studyWidePlan(run, schedule);
  const auto entered = [partials](int s) { return wideEnteredPartialStates(partials, s); };

  std::string out = planOpening(p, path, study.optimum, study.plan);
  const std::string stop = cashFlowStop(study.cashFlowError, study.path.shownPeriods);
  // When the cash flows stopped with an error, its message takes the place of the table, the
  // legend and the sentence on exactness.
  if (!stop.empty()) {
    out += stop;
  } else {
    bool marked = false;
    out += cashFlowTable(study.cashFlows, study.path.shownPeriods, entered, marked);
    out += kCashFlowLegend;
    out += sameBits(study.cashFlows.value, study.optimum)
               ? "  the discounted cash flows give the optimal E(PV) exactly.\n"
               : "  the discounted cash flows do not give the optimal E(PV) here.\n";
    if (marked) out += kNoMoveLegend;
    if (study.path.shownPeriods < periods) {
      out += "  The report's path ends after period " + std::to_string(study.path.shownPeriods) +
             " (next state 0).\n";
    }
  }
  out += worthSection(study.worth, study.optimum);
  if (schedule != nullptr) {
    out += scheduleSection(*schedule, study.scheduleEntries, study.path, entered,
                           [partials](int s, int s2) { return enteredBy(partials, s, s2); });
  }
  return out;
}

WideTableMove wideTableMove(const WideModel& model, const WideSolution& solution, int t, int s) {
  WideTableMove move;
  const std::uint8_t d = solution.at(t, s);
  if (d == kWideStay || d == kWideNoMove) return move;
  move.decision = d;
  // Called for `via` alone, which it fills in; the cost it returns is not needed here.
  wideEntryCost(model, solution.partials, static_cast<std::uint32_t>(s - 1), d, move.via);
  return move;
}

// Each state is stored before the step, so a period in which no move is possible is still on the
// path. If that is period 2 of 4, the result is 1, the state of period 2, 0, 0. wideOptimalPath
// repeats the last state instead, which would mark later rows as on the path.
std::vector<int> wideTablePath(const WideSolution& solution) {
  std::vector<int> states;
  int state = 1;
  for (int t = 1; t <= solution.periods; ++t) {
    states.push_back(state);
    if (state != 0) state = solution.nextState(t, state);
  }
  return states;
}

// Recomputes one block of periods at a time, so only that block's values are in memory. The same
// `row` is refilled for each visit: a visitor that wants to keep it must copy it.
bool forEachWideTableRow(const WideRun& run, const std::function<bool(const TableRow&)>& visit) {
  const WideModel& model = *run.model;
  const WideSolution& solution = run.solution;
  const int states = solution.states;
  const int partials = solution.partials;
  const std::vector<int> path = wideTablePath(solution);
  std::vector<float> block;
  TableRow row;
  const int spacing = solution.checkpointSpacing;
  for (int first = 1; first <= solution.periods; first += spacing) {
    // The last block may be shorter: with 40 periods and a spacing of 15 the blocks are 1 to 15,
    // 16 to 30 and 31 to 40.
    const int last =
        first + spacing - 1 < solution.periods ? first + spacing - 1 : solution.periods;
    wideRows(model, solution, first, last, block);
    for (int t = first; t <= last; ++t) {
      // The block holds one run of `states` values per period, starting with `first`. The cast
      // comes before the multiplication so that the offset is computed in size_t and not in int.
      const float* values = block.data() + static_cast<std::size_t>(t - first) * states;
      const int pathState = path[static_cast<std::size_t>(t - 1)];
      for (int s = 1; s <= states; ++s) {
        row.period = t;
        row.state = s;
        row.entered = wideEnteredPartialStates(partials, s);
        row.presentValue = values[s - 1];
        row.nextState = solution.nextState(t, s);
        const WideTableMove move = wideTableMove(model, solution, t, s);
        row.decision = move.decision;
        row.via = move.via;
        // States count from 1, so a path state of 0 matches no row.
        row.onPath = s == pathState;
        if (!visit(row)) return false;
      }
    }
  }
  return true;
}

bool writeWideTablesCsv(const WideRun& run, const std::function<bool(std::string_view)>& write) {
  const int partials = run.solution.partials;
  // renderTablesCsv writes its header before the rows of every piece; the
  // header goes out once, with the first piece.
  bool header = true;
  const auto writeRows = [&](const std::vector<TableRow>& rows) {
    std::string text = renderTablesCsv(rows, partials);
    // Cuts the repeated header with its CR LF; the 2 is the length of that line end.
    if (!header) text.erase(0, text.find("\r\n") + 2);
    header = false;
    return write(text);
  };
  std::vector<TableRow> rows;
  const bool visited = forEachWideTableRow(run, [&](const TableRow& row) {
    rows.push_back(row);
    if (static_cast<int>(rows.size()) < kWideRowsPerPiece) return true;
    const bool written = writeRows(rows);
    rows.clear();
    return written;
  });
  if (!visited) return false;
  // Writes the rows left over: 40000 rows go out as 16384, 16384 and 7232. With no rows at all
  // `header` is still true, and the header is written alone.
  return rows.empty() && !header ? true : writeRows(rows);
}

bool writeWideStudyJson(WideRun& run, const WideRunOptions& options, const WideStudySource& source,
                        const ScheduleEvaluation* schedule,
                        const std::function<bool(std::string_view)>& write) {
  const WideModel& model = *run.model;
  const int partials = run.solution.partials;
  StudyJsonParts parts;
  parts.bytes = source.bytes;
  parts.filePath = source.filePath;
  parts.parameters = model.parameters;
  setModelNumbers(model, partials, parts);
  parts.findings = source.findings;
  // Leaves `run` without its solution, which is why `partials` and the model's numbers are taken
  // above. The parts are then moved out of `study`.
  WidePlan study = studyWidePlan(run, schedule);
  parts.optimum = study.optimum;
  parts.path = std::move(study.path);
  parts.plan = std::move(study.plan);
  parts.cashFlows = std::move(study.cashFlows);
  parts.cashFlowError = study.cashFlowError;
  parts.cashFlowsReproduceTables = study.cashFlowsReproduceTables;
  parts.worth = std::move(study.worth);
  parts.schedule = schedule;
  parts.scheduleEntries = std::move(study.scheduleEntries);
  const StudyJsonFrame frame = studyJsonFrame(parts);

  // The worth's solves let the run's solution go; the tables come from the
  // same solve made again, in the same memory.
  solveWideRun(run, options);
  // The run was solved with the same options before, so a different end breaks an assumption and
  // is not a fault of the model to be reported.
  if (!run.solved) throw std::logic_error("the wide solve made again did not end as before");
  std::string text = frame.before;
  std::size_t rows = 0;
  const bool visited = forEachWideTableRow(run, [&](const TableRow& row) {
    appendTableRowJson(row, rows++, text);
    // `rows` has already been raised, so a piece goes out after each full 16384 rows. The first
    // one also carries the document's opening, as `text` starts with frame.before.
    if (rows % kWideRowsPerPiece != 0) return true;
    const bool written = write(text);
    text.clear();
    return written;
  });
  if (!visited) return false;
  // Given the total number of rows. `text` may hold no rows here, when the last full piece has
  // just been written; the closing part still goes out.
  closeTablesJson(rows, text);
  text += frame.after;
  return write(text);
}

}  // namespace voran
