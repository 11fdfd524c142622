/*
 * Compares two reports line by line and lists where they differ, down to the column of a state
 * row. splitReportLines separates each line's text from its ending, and compareReportLine takes
 * one pair at a time, with the line number and current period carried between calls in a
 * ReportComparison. Lines must therefore be passed in order, starting from a fresh comparison.
 * compareReports does this for two whole reports, and describeDifference turns a result into a
 * sentence.
 */
#include "study/verify.h"

#include <algorithm>
#include <cctype>

#include "check/shown_text.h"

namespace voran {

namespace {

constexpr std::string_view kBlockPrefix = " t = ";
constexpr int kBannerAndHeadingLines = 6;

bool isBlockHeading(const std::string& text) { return text.rfind(kBlockPrefix, 0) == 0; }

// A row is recognised by exclusion: whatever is not empty, a block heading, a column heading or a
// rule counts as one.
bool isRow(const std::string& text) {
  return !text.empty() && !isBlockHeading(text) && text.rfind(" i(t)", 0) != 0 &&
         text.rfind(" ---", 0) != 0;
}

struct RowField {
  std::string column;
  std::string text;
};

// One numeric field of width `width` starting at `pos`: exactly `width`
// characters, or the overflow form ("%", an optional "-", the digits, an
// optional "." and an optional exponent "E+xx") that widens it.
std::string takeField(const std::string& row, std::size_t& pos, std::size_t width) {
  const std::size_t start = pos;
  // An overflowing number is wider than its column, so its end is found from its characters. At
  // width 4, "%12345" takes all six; cutting at four would shift every later field of the row.
  if (pos < row.size() && row[pos] == '%') {
    ++pos;
    if (pos < row.size() && row[pos] == '-') ++pos;
    while (pos < row.size() && std::isdigit(static_cast<unsigned char>(row[pos]))) ++pos;
    if (pos < row.size() && row[pos] == '.') ++pos;
    if (pos + 1 < row.size() && row[pos] == 'E' && (row[pos + 1] == '+' || row[pos + 1] == '-')) {
      pos += 2;
      while (pos < row.size() && std::isdigit(static_cast<unsigned char>(row[pos]))) ++pos;
    }
  } else {
    // Stops at the end of a short row, so pos never passes row.size() and the substr calls that
    // start from it stay in range.
    pos = std::min(row.size(), pos + width);
  }
  return row.substr(start, pos - start);
}

// The fields of a state row in the report's order.
std::vector<RowField> rowFields(const std::string& row) {
  // Without overflow the fields start at offsets 0, 4, 15, 19, 23, 26 and 31, and the partial
  // states follow from 35 in steps of 2. The first seven are added even for a short row, with
  // empty text, so callers may read element 0 unchecked.
  std::vector<RowField> fields;
  std::size_t pos = 0;
  fields.push_back({"i(t)", takeField(row, pos, 4)});
  fields.push_back({"E(PV)", takeField(row, pos, 11)});
  fields.push_back({"i(t+1)", takeField(row, pos, 4)});
  // The gap is kept as a field of its own so that a stray character in it is reported too.
  fields.push_back(
      {"blanks after i(t+1)", row.substr(pos, std::min<std::size_t>(4, row.size() - pos))});
  pos = std::min(row.size(), pos + 4);
  fields.push_back({"DEC", takeField(row, pos, 3)});
  fields.push_back({"CVIA", takeField(row, pos, 5)});
  fields.push_back(
      {"blanks after CVIA", row.substr(pos, std::min<std::size_t>(4, row.size() - pos))});
  pos = std::min(row.size(), pos + 4);
  // The number of partial states comes from the row's length. The loop ends because each field
  // takes at least one character while any are left.
  for (int k = 1; pos < row.size(); ++k) {
    fields.push_back({"partial state " + std::to_string(k), takeField(row, pos, 2)});
  }
  return fields;
}

std::string withoutBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Despite the name, the whole text apart from outer blanks must be digits: "  12" gives 12, while
// "12 x" and a blank text give 0, which callers use for no number.
int leadingNumber(const std::string& text) {
  const std::string digits = withoutBlanks(text);
  int value = 0;
  for (const char c : digits) {
    // The limit is tested before the next digit is added, so value never exceeds 1000009 and
    // cannot overflow an int.
    if (!std::isdigit(static_cast<unsigned char>(c)) || value > 100000) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::vector<ReportLine> splitReportLines(std::string_view report) {
  std::vector<ReportLine> lines;
  // A final line feed adds no empty line after it. "a\r\nb" gives "a" ended by CR LF and "b" ended
  // by none.
  while (!report.empty()) {
    const std::size_t feed = report.find('\n');
    ReportLine line;
    if (feed == std::string_view::npos) {
      line.text = std::string(report);
      line.ending = "none";
      report = {};
    } else {
      std::string_view text = report.substr(0, feed);
      line.ending = "LF";
      if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
        line.ending = "CR LF";
      }
      line.text = std::string(text);
      report.remove_prefix(feed + 1);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void compareReportLine(ReportComparison& comparison, const ReportLine* oldLine,
                       const ReportLine* newLine, std::vector<ReportDifference>& differences) {
  if (oldLine == nullptr && newLine == nullptr) return;
  // Counts each call that has at least one line, so numbers start at 1 and go on when one report
  // is longer.
  const int lineNumber = ++comparison.lineNumber;
  // The new line decides the period and the kind of line when both exist; the old one stands in
  // only when the new one is missing.
  const ReportLine& shown = newLine != nullptr ? *newLine : *oldLine;
  const bool inBlocks = lineNumber > kBannerAndHeadingLines;
  if (inBlocks && isBlockHeading(shown.text)) {
    // The period stays in the comparison until the next heading, so the rows below a heading are
    // reported under its period.
    comparison.period = leadingNumber(shown.text.substr(kBlockPrefix.size()));
  }
  // The credit lines may say anything, but they are lines of the report
  // like the others: one missing, or ended otherwise, is a difference.
  const bool creditLine = lineNumber >= kFirstCreditLine && lineNumber <= kLastCreditLine;
  ReportDifference base;
  base.line = lineNumber;
  base.period = inBlocks ? comparison.period : 0;
  if (oldLine == nullptr || newLine == nullptr) {
    ReportDifference difference = base;
    difference.column = "line";
    difference.oldMissing = oldLine == nullptr;
    difference.newMissing = newLine == nullptr;
    if (oldLine != nullptr) difference.oldText = oldLine->text;
    if (newLine != nullptr) difference.newText = newLine->text;
    if (inBlocks && isRow(shown.text)) {
      difference.state = leadingNumber(rowFields(shown.text)[0].text);
    }
    differences.push_back(std::move(difference));
    return;
  }
  // An old line with a nonzero cutLength holds only part of its text, so it counts as different
  // even when the kept text matches.
  const bool sameText = oldLine->text == newLine->text && oldLine->cutLength == 0;
  if (!creditLine && !sameText) {
    // Fields are compared only when both lines are complete state rows. Any other pair is reported
    // as one difference of the whole line.
    if (inBlocks && isRow(oldLine->text) && isRow(newLine->text) && oldLine->cutLength == 0) {
      const std::vector<RowField> oldFields = rowFields(oldLine->text);
      const std::vector<RowField> newFields = rowFields(newLine->text);
      const int state = leadingNumber(newFields[0].text);
      // Runs to the longer row, so a partial state listed on one side only is reported with the
      // other side marked missing.
      for (std::size_t f = 0; f < std::max(oldFields.size(), newFields.size()); ++f) {
        const RowField* a = f < oldFields.size() ? &oldFields[f] : nullptr;
        const RowField* b = f < newFields.size() ? &newFields[f] : nullptr;
        if (a != nullptr && b != nullptr && a->text == b->text) continue;
        ReportDifference difference = base;
        difference.state = state;
        difference.column = b != nullptr ? b->column : a->column;
        difference.oldMissing = a == nullptr;
        difference.newMissing = b == nullptr;
        if (a != nullptr) difference.oldText = a->text;
        if (b != nullptr) difference.newText = b->text;
        differences.push_back(std::move(difference));
      }
    } else {
      ReportDifference difference = base;
      difference.column = "line";
      difference.oldText = oldLine->text;
      if (oldLine->cutLength != 0) {
        difference.oldText += "... (" + std::to_string(oldLine->cutLength) + " bytes in all)";
      }
      difference.newText = newLine->text;
      differences.push_back(std::move(difference));
    }
  }
  // Checked apart from the text, so one line can give both a text and a line end difference, and
  // credit lines are covered too.
  if (oldLine->ending != newLine->ending) {
    ReportDifference difference = base;
    difference.column = "line end";
    difference.oldText = oldLine->ending;
    difference.newText = newLine->ending;
    differences.push_back(std::move(difference));
  }
}

std::vector<ReportDifference> compareReports(std::string_view oldReport,
                                             std::string_view newReport) {
  const std::vector<ReportLine> oldLines = splitReportLines(oldReport);
  const std::vector<ReportLine> newLines = splitReportLines(newReport);
  std::vector<ReportDifference> differences;
  ReportComparison comparison;
  // Lines are paired by position with no realignment: a line inserted in one report sets every
  // later line against its neighbour. Past the shorter report's end the missing side is a null
  // pointer.
  const std::size_t count = std::max(oldLines.size(), newLines.size());
  for (std::size_t k = 0; k < count; ++k) {
    compareReportLine(comparison, k < oldLines.size() ? &oldLines[k] : nullptr,
                      k < newLines.size() ? &newLines[k] : nullptr, differences);
  }
  return differences;
}

std::string describeDifference(const ReportDifference& difference) {
  std::string where = "line " + std::to_string(difference.line);
  if (difference.period > 0) where += ", period " + std::to_string(difference.period);
  if (difference.state > 0) where += ", state " + std::to_string(difference.state);
  const auto shown = [&difference](const std::string& text, bool missing) {
    if (missing) return std::string("(none)");
    // Numeric fields are shown without their padding. Whole lines, line ends and the blank gaps
    // keep their spaces, since there the spaces may be the difference.
    const bool field = difference.column != "line" && difference.column != "line end" &&
                       difference.column.rfind("blanks", 0) != 0;
    return inQuotes(field ? withoutBlanks(text) : text);
  };
  return where + ", " + difference.column + ": old " +
         shown(difference.oldText, difference.oldMissing) + ", new " +
         shown(difference.newText, difference.newMissing);
}

}  // namespace voran
