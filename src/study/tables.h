// The solved tables as data: one row for every period and state, with the
// values the report is made from, and their CSV form.
#ifndef VORAN_STUDY_TABLES_H_
#define VORAN_STUDY_TABLES_H_

#include <string>
#include <vector>

#include "engine/model.h"

namespace voran {

struct TableRow {
  int period = 0;
  int state = 0;
  std::vector<int> entered;  // the partial states entered in the state
  float presentValue = 0;
  int nextState = 0;
  int decision = 0;  // DEC: the partial state the move enters, 0 for none
  int via = 0;       // CVIA: entryVia(state, DEC), meaningful when DEC > 0
  bool onPath = false;
};

// Every period of the report and every state, in the report's order, DEC as
// the report derives it and the path the report follows from state 1.
std::vector<TableRow> solvedTableRows(const Model& model);

// CSV in the convention of doc/csv.md, with a header row: period, state,
// entered_1 .. entered_N (true/false), epv (the stored single in its shortest
// text that reads back to it), next_state, dec and cvia (0 for none, as the
// report's CVIA shows a base-cost entry), on_path (true/false).
std::string renderTablesCsv(const std::vector<TableRow>& rows, int partialStates);

// The CSV of every row of the solved model.
std::string renderTablesCsv(const Model& model);

}  // namespace voran

#endif  // VORAN_STUDY_TABLES_H_
