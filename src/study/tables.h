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

// CSV (RFC 4180: CR LF line ends, fields holding a comma or a quote quoted)
// with a header row. E(PV) is the stored single in its shortest text that
// reads back to it; DEC and CVIA are empty when nothing is entered.
std::string renderTablesCsv(const std::vector<TableRow>& rows);

}  // namespace voran

#endif  // VORAN_STUDY_TABLES_H_
