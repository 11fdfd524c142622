/*
 * Flattens the solved tables into one row per period and state and renders the rows as CSV.
 * solvedTableRows walks the periods forwards, derives each decision from the state bits and
 * follows the path from state 1 as it goes. The CSV functions work from those rows alone, apart
 * from the number of partial states, which fixes the columns.
 */
#include "study/tables.h"

#include "check/data_number.h"
#include "study/csv.h"
#include "study/move_arithmetic.h"
#include "study/plan.h"

namespace voran {

std::vector<TableRow> solvedTableRows(const Model& model) {
  std::vector<TableRow> rows;
  const int periods = studiedPeriodCount(model);
  const int states = studiedStateCount(model);
  const int partials = studiedPartialStateCount(model);
  int pathState = 1;
  for (int t = 1; t <= periods; ++t) {
    for (int s = 1; s <= states; ++s) {
      TableRow row;
      row.period = t;
      row.state = s;
      row.entered = enteredPartialStates(model, s);
      row.presentValue = model.presentValue.v[t][s];
      row.nextState = static_cast<int>(model.nextState.v[t][s]);
      // The decision is the partial state whose bit is set in the next state but not in this one.
      // With bits 1,0,0 here and 1,0,1 next, only i = 3 gives a difference above 0, so DEC is 3.
      // Staying gives no such i and leaves 0; if several qualified, the highest would stand.
      for (int i = 1; i <= partials; ++i) {
        if (static_cast<Ext>(model.stateBit.v[row.nextState][i]) -
                static_cast<Ext>(model.stateBit.v[s][i]) >
            0) {
          row.decision = i;
        }
      }
      row.via = row.decision > 0 ? static_cast<int>(model.entryVia.v[s][row.decision]) : 0;
      row.onPath = s == pathState;
      rows.push_back(std::move(row));
    }
    // Advances only after all states of the period are done; moving it earlier would mark later
    // rows of period t with the state of period t + 1.
    pathState = static_cast<int>(model.nextState.v[t][pathState]);
  }
  return rows;
}

std::string renderTablesCsv(const std::vector<TableRow>& rows, int partialStates) {
  std::vector<std::string> header{"period", "state"};
  for (int i = 1; i <= partialStates; ++i) header.push_back("entered_" + std::to_string(i));
  for (const char* name : {"epv", "next_state", "dec", "cvia", "on_path"})
    header.emplace_back(name);
  std::string out = csvRecord(header);
  std::vector<std::string> fields;
  for (const TableRow& row : rows) {
    fields.assign({std::to_string(row.period), std::to_string(row.state)});
    // Turns the list of entered partial states into one column each: with three partial states and
    // the list 1, 3 the fields are true, false, true.
    for (int i = 1; i <= partialStates; ++i) {
      bool in = false;
      for (const int entered : row.entered) in = in || entered == i;
      fields.emplace_back(in ? "true" : "false");
    }
    fields.push_back(dataNumberText(row.presentValue));
    fields.push_back(std::to_string(row.nextState));
    fields.push_back(std::to_string(row.decision));
    fields.push_back(std::to_string(row.decision > 0 ? row.via : 0));
    fields.emplace_back(row.onPath ? "true" : "false");
    out += csvRecord(fields);
  }
  return out;
}

std::string renderTablesCsv(const Model& model) {
  return renderTablesCsv(solvedTableRows(model), studiedPartialStateCount(model));
}

}  // namespace voran
