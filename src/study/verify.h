// Comparing a report (for example one printed by the old program years ago)
// with the report this system writes for the same model, row by row and
// column by column, ignoring only the two credit lines below the title.
#ifndef VORAN_STUDY_VERIFY_H_
#define VORAN_STUDY_VERIFY_H_

#include <string>
#include <string_view>
#include <vector>

namespace voran {

// The lines of the banner that may differ: the two credit lines (3 and 4).
inline constexpr int kFirstCreditLine = 3;
inline constexpr int kLastCreditLine = 4;

struct ReportDifference {
  int line = 0;        // in the new report, from 1
  int period = 0;      // 0 for a line outside the period blocks
  int state = 0;       // 0 for a line that is not a state row
  std::string column;  // "E(PV)", "DEC", "partial state 2", ..., or "line", "line end"
  std::string oldText;
  std::string newText;
  bool oldMissing = false;  // the old report has no such line or field
  bool newMissing = false;
};

std::vector<ReportDifference> compareReports(std::string_view oldReport,
                                             std::string_view newReport);

// One line for a person: "period 1, state 1, E(PV): old "3919.", new "3918."".
std::string describeDifference(const ReportDifference& difference);

}  // namespace voran

#endif  // VORAN_STUDY_VERIFY_H_
