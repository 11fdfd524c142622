// The JSON document of voran-study: the model as loaded, a SHA-256 of its
// bytes, the solved tables, the optimal plan with its cash flows, what each
// partial state is worth and, when asked for, the evaluation of a schedule.
// Stored numbers are JSON numbers in the shortest text that reads back to the
// same single; differences between two of them are exact decimals.
//
// The tables of a wide model are far too many rows to hold as one document,
// so the document is made in three parts: the text before the tables' rows,
// the rows one at a time, and the text after them. A run's model and a wide
// one give the same document from the same parts.
#ifndef VORAN_STUDY_STUDY_JSON_H_
#define VORAN_STUDY_STUDY_JSON_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/model_check.h"
#include "study/plan.h"
#include "study/schedule.h"
#include "study/study.h"
#include "study/tables.h"
#include "study/worth.h"

namespace voran {

// Raised when the meaning of a member changes or one is removed. Version 2:
// numbers as JSON numbers instead of strings, 0 instead of null for "none"
// (DEC, CVIA, via, enters, departsInPeriod), worth entries with the same
// members whether or not they stop, exact differences, schedules also in the
// text --schedule reads.
inline constexpr int kStudyFormatVersion = 2;

// Everything of the document but the tables' rows.
struct StudyJsonParts {
  std::string_view bytes;     // the model file's
  std::string_view filePath;  // as given
  ModelParameters parameters;
  // volume(i), entryCost(1, i) and viaCost(j, i) for i, j = 1..N.
  std::vector<float> volume;
  std::vector<float> entryCost;
  std::vector<std::vector<float>> viaCost;
  std::vector<Finding> findings;
  float optimum = 0;
  StatePath path;
  std::vector<PlanEntry> plan;
  PathValuation cashFlows;
  int cashFlowError = 0;
  bool cashFlowsReproduceTables = false;
  std::vector<PartialStateWorth> worth;
  // May be null; with it, the entries along its path.
  const ScheduleEvaluation* schedule = nullptr;
  std::vector<PlanEntry> scheduleEntries;
};

// The model's volume, entryCost(1, i) and viaCost(j, i) into `parts`; for a
// run's Model and a WideModel alike.
template <typename LoadedModel>
void setModelNumbers(const LoadedModel& model, int partials, StudyJsonParts& parts) {
  for (int i = 1; i <= partials; ++i) {
    parts.volume.push_back(model.volume.v[i]);
    parts.entryCost.push_back(model.entryCost.v[1][i]);
  }
  for (int j = 1; j <= partials; ++j) {
    std::vector<float> row;
    for (int i = 1; i <= partials; ++i) row.push_back(model.viaCost.v[j][i]);
    parts.viaCost.push_back(std::move(row));
  }
}

// The text before the tables' rows and the text after them.
struct StudyJsonFrame {
  std::string before;
  std::string after;
};

StudyJsonFrame studyJsonFrame(const StudyJsonParts& parts);

// Appends the `index`-th row of the tables (from 0), with what comes before
// it; closeTablesJson appends what ends the rows, given how many there were.
void appendTableRowJson(const TableRow& row, std::size_t index, std::string& out);
void closeTablesJson(std::size_t rows, std::string& out);

// REQUIRES: study.loads(). `schedule` may be null.
std::string renderStudyJson(const ModelStudy& study, std::string_view path,
                            const ScheduleEvaluation* schedule);

}  // namespace voran

#endif  // VORAN_STUDY_STUDY_JSON_H_
