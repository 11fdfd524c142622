/*
 * Turns a schedule's text into checked entries, the entries into a path of states, and the path
 * into a value set against the optimum. parseSchedule and schedulePath work on a ScheduleFrame,
 * which holds the period and partial state counts, the horizon and a lookup of moves, so they need
 * no Model themselves. The parse comes first: schedulePath does not test whether a move exists,
 * and relies on entries that parseSchedule accepted.
 */
#include "study/schedule.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "check/shown_text.h"
#include "study/move_arithmetic.h"

namespace voran {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A whole number of decimal digits only; false for anything else.
bool wholeNumber(std::string_view text, int& value) {
  // Nine digits at most keep the number within an int, 999999999 being the largest.
  if (text.empty() || text.size() > 9) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string quoted(std::string_view text) {
  // Appended piece by piece, as GCC 12 misreads a literal + string chain at
  // -O3 (-Wrestrict).
  std::string out = "\"";
  out += text;
  out += '"';
  return out;
}

}  // namespace

// The lookup captures the model by reference, so the model must outlive the frame.
ScheduleFrame scheduleFrame(const Model& model) {
  return ScheduleFrame{
      studiedPeriodCount(model), studiedPartialStateCount(model), model.parameters.horizon,
      [&model](int state, int partial) { return successorEntering(model, state, partial); }};
}

ScheduleParse parseSchedule(std::string_view text, const Model& model) {
  return parseSchedule(text, scheduleFrame(model));
}

// Stops at the first problem and returns it in `error`. The entries are handed over only at the
// very end, so a parse with an error has none.
ScheduleParse parseSchedule(std::string_view text, const ScheduleFrame& frame) {
  ScheduleParse parse;
  const int periods = frame.periods;
  const int partials = frame.partials;
  // The recursion counts its periods down from T in steps of 1; only for a
  // whole T are they the whole periods 1..T in which a schedule's entries
  // fall and at which its cash flows are discounted. Valued otherwise, a
  // schedule would be set against an optimum of other periods, and could
  // seem to beat it.
  const float horizon = frame.horizon;
  if (periods >= 1 && std::floor(horizon) != horizon) {
    parse.error = "a schedule cannot be valued against this model's optimum: its horizon T = " +
                  storedNumberText(horizon) +
                  " is not a whole number, so the recursion's periods count down from T in "
                  "steps of 1 and are not the whole periods 1.." +
                  std::to_string(periods) + " of a schedule";
    return parse;
  }
  // Blank text is a valid schedule that enters nothing.
  if (trimmed(text).empty()) return parse;
  std::vector<ScheduledEntry> entries;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing comma is not overlooked: for "1:1," the second pass
  // starts at 4, the text's size, finds an empty entry and refuses it. Without a trailing comma,
  // start ends at size + 1 and the loop stops.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view entryText = trimmed(text.substr(start, comma - start));
    start = comma + 1;
    const std::size_t colon = entryText.find(':');
    ScheduledEntry entry;
    entry.text = std::string(entryText);
    if (colon == std::string_view::npos ||
        !wholeNumber(trimmed(entryText.substr(0, colon)), entry.period) ||
        !wholeNumber(trimmed(entryText.substr(colon + 1)), entry.partialState)) {
      parse.error = "schedule entry " + quoted(entryText) +
                    " is not of the form PERIOD:PARTIAL_STATE (for example 2:1)";
      return parse;
    }
    if (entry.period < 1 || entry.period > periods) {
      parse.error = "schedule entry " + quoted(entryText) + ": period " +
                    std::to_string(entry.period) + " is outside 1.." + std::to_string(periods) +
                    (periods < 1 ? " (the model has no period)" : "");
      return parse;
    }
    if (entry.partialState < 1 || entry.partialState > partials) {
      parse.error = "schedule entry " + quoted(entryText) + ": partial state " +
                    std::to_string(entry.partialState) + " is outside 1.." +
                    std::to_string(partials) +
                    (partials < 1 ? " (the model has no partial state)" : "");
      return parse;
    }
    // Compares with the entries before it in the order typed, so the message can quote the earlier
    // one as the user wrote it.
    for (const ScheduledEntry& earlier : entries) {
      if (earlier.period == entry.period) {
        parse.error = "schedule entry " + quoted(entryText) + ": period " +
                      std::to_string(entry.period) + " already enters a partial state (" +
                      quoted(earlier.text) + "); at most one is entered per period";
        return parse;
      }
      if (earlier.partialState == entry.partialState) {
        parse.error = "schedule entry " + quoted(entryText) + ": partial state " +
                      std::to_string(entry.partialState) + " is already entered (" +
                      quoted(earlier.text) + ")";
        return parse;
      }
    }
    entries.push_back(std::move(entry));
  }
  // The moves have to be followed in period order, whatever the order typed: "2:2,1:1" is tried as
  // entering 1 from state 1, then 2 from the state reached. The periods are distinct by now, so
  // the order is unambiguous.
  std::sort(entries.begin(), entries.end(),
            [](const ScheduledEntry& a, const ScheduledEntry& b) { return a.period < b.period; });
  // Each entry must be a move of the state table from the state reached.
  int state = 1;
  for (const ScheduledEntry& entry : entries) {
    const int next = frame.successorEntering(state, entry.partialState);
    if (next == 0) {
      parse.error = "schedule entry " + quoted(entry.text) + ": the state table has no move from " +
                    "state " + std::to_string(state) + " that enters partial state " +
                    std::to_string(entry.partialState);
      return parse;
    }
    state = next;
  }
  parse.entries = std::move(entries);
  return parse;
}

StatePath schedulePath(const Model& model, const std::vector<ScheduledEntry>& entries) {
  return schedulePath(scheduleFrame(model), entries);
}

// Gives periods + 1 states, starting in state 1; a period without an entry repeats the state. With
// 3 periods and one entry in period 2 that leads to state s, the states are 1, 1, s, s. All
// periods count as shown.
StatePath schedulePath(const ScheduleFrame& frame, const std::vector<ScheduledEntry>& entries) {
  const int periods = frame.periods;
  StatePath path;
  path.shownPeriods = periods;
  int state = 1;
  path.states.push_back(state);
  for (int t = 1; t <= periods; ++t) {
    for (const ScheduledEntry& entry : entries) {
      if (entry.period == t) state = frame.successorEntering(state, entry.partialState);
    }
    path.states.push_back(state);
  }
  return path;
}

// The model must be solved, as its tables supply both the optimum and the optimal path.
// valuePath's requirements hold here too, including the arithmetic scope.
ScheduleEvaluation evaluateSchedule(const Model& model,
                                    const std::vector<ScheduledEntry>& entries) {
  ScheduleEvaluation evaluation;
  evaluation.path = schedulePath(model, entries);
  evaluation.valuation = valuePath(model, evaluation.path);
  evaluation.optimum = model.presentValue.v[1][1];
  // The difference is formed in Ext and rounded to a single once, when stored.
  evaluation.shortfall = storeFloat(static_cast<Ext>(evaluation.optimum) -
                                    static_cast<Ext>(evaluation.valuation.value));
  checkFault(Stmt::kMoveValue);
  evaluation.departsInPeriod = firstDeparture(evaluation.path, optimalPath(model));
  return evaluation;
}

// The index is also the period, since states[k] is where the move of period k leads. Place 0 is
// skipped because both paths start in state 1. A result of 0 means that no compared place differs.
int firstDeparture(const StatePath& path, const StatePath& optimal) {
  for (std::size_t k = 1; k < path.states.size() && k < optimal.states.size(); ++k) {
    if (path.states[k] != optimal.states[k]) return static_cast<int>(k);
  }
  return 0;
}

}  // namespace voran
