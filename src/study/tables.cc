#include "study/tables.h"

#include "check/shown_text.h"
#include "study/csv.h"
#include "study/move_arithmetic.h"
#include "study/plan.h"

namespace voran {

namespace {

std::string joined(const std::vector<int>& numbers) {
  std::string text;
  for (const int number : numbers) {
    if (!text.empty()) text += ',';
    text += std::to_string(number);
  }
  return text;
}

}  // namespace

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
    pathState = static_cast<int>(model.nextState.v[t][pathState]);
  }
  return rows;
}

std::string renderTablesCsv(const std::vector<TableRow>& rows) {
  std::string out = "period,state,entered,epv,next_state,dec,cvia,on_path\r\n";
  for (const TableRow& row : rows) {
    out += std::to_string(row.period) + ',' + std::to_string(row.state) + ',' +
           csvField(joined(row.entered)) + ',' + storedNumberText(row.presentValue) + ',' +
           std::to_string(row.nextState) + ',' +
           (row.decision > 0 ? std::to_string(row.decision) : "") + ',' +
           (row.decision > 0 ? std::to_string(row.via) : "") + ',' +
           (row.onPath ? "true" : "false") + "\r\n";
  }
  return out;
}

}  // namespace voran
