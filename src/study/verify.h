// Comparing a report (for example one printed by the old program years ago)
// with the report this system writes for the same model, line by line and
// column by column, ignoring only the text of the two credit lines below the
// title (whether they are there, and their line ends, are compared). The
// comparison goes one line of each report at a time, so that an old report
// is never held whole.
#ifndef VORAN_STUDY_VERIFY_H_
#define VORAN_STUDY_VERIFY_H_

#include <cstddef>
#include <cstdint>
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

struct ReportLine {
  std::string text;    // without its line end; at most kHeldLineBytes of it
  std::string ending;  // "CR LF", "LF" or "none"
  // The whole line's length when it is longer than what is held of it.
  std::uint64_t cutLength = 0;
};

// What is held of a line of an old report: more than the longest line a run
// writes (the title, at most 32,750 bytes), so that a line cut is a
// difference anyway.
inline constexpr std::size_t kHeldLineBytes = 65536;

// The lines of a report in memory.
std::vector<ReportLine> splitReportLines(std::string_view report);

// What the comparison carries from one line to the next.
struct ReportComparison {
  int lineNumber = 0;  // of the last line compared
  int period = 0;      // of the period block the last line is in
};

// Compares the next line of each report; null for a report that has ended.
// Appends the differences found to `differences`.
void compareReportLine(ReportComparison& comparison, const ReportLine* oldLine,
                       const ReportLine* newLine, std::vector<ReportDifference>& differences);

std::vector<ReportDifference> compareReports(std::string_view oldReport,
                                             std::string_view newReport);

// One line for a person: "period 1, state 1, E(PV): old "3919.", new "3918."".
std::string describeDifference(const ReportDifference& difference);

}  // namespace voran

#endif  // VORAN_STUDY_VERIFY_H_
