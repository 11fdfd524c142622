/*
 * Goes over the log of a read and the bytes it came from, and writes a sentence for each place
 * where the format may have led the run astray. FindingRules::all drives it: line ends first, then
 * the rules for each complete number or text field, then what follows the last field, and at the
 * end a sort by line. The rules append to one list through add, which turns a byte offset into a
 * line number. Some rules leave a case to another, so changing one may double or lose a finding.
 */
#include "check/findings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "check/shown_text.h"
#include "engine/model.h"
#include "engine/wide_model.h"
#include "input/field_reader.h"
#include "input/number_text.h"

namespace voran {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Takes an optional sign, then a digit or a point with a digit after it: "-.5" and "3 periods"
// begin with a number, "-x" and "." do not. Leading blanks are not skipped.
bool beginsWithNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i < text.size() && isDigit(text[i])) return true;
  return i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1]);
}

struct FindingRules {
  const ReadView& read;
  std::vector<Finding> findings;

  void add(FindingKind kind, std::uint64_t offset, std::string sentence) {
    findings.push_back(Finding{kind, read.lines.line(offset), std::move(sentence)});
  }

  // The end of what the run read: where the last field ends, or where the
  // read of an unfinished one stopped.
  std::uint64_t readEnd() const {
    std::uint64_t end = 0;
    for (const FieldRecord& record : read.log) {
      if (record.kind == FieldKind::kAdjustment) continue;
      end = std::max(end, record.complete ? record.end : read.stopOffset(record));
    }
    return end;
  }

  void lineEnds() {
    const std::string_view bytes = read.bytes;
    // The byte at end is looked at too, as the line end that closed the last field can lie there.
    // For an empty file size() - 1 wraps round, and the loop's test of empty() keeps bytes[i] from
    // being read.
    const std::uint64_t end = std::min<std::uint64_t>(readEnd(), bytes.size() - 1);
    int lineFeeds = 0;
    int carriageReturns = 0;
    std::uint64_t firstLineFeed = 0;
    std::uint64_t firstCarriageReturn = 0;
    for (std::uint64_t i = 0; !bytes.empty() && i <= end; ++i) {
      if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
        if (lineFeeds++ == 0) firstLineFeed = i;
      } else if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) {
        if (carriageReturns++ == 0) firstCarriageReturn = i;
      }
    }
    const auto others = [](int count) {
      return count == 1 ? std::string("This line ends")
                        : "This line and " + std::to_string(count - 1) + " more end";
    };
    if (lineFeeds > 0) {
      add(FindingKind::kLineFeedAlone, firstLineFeed,
          others(lineFeeds) +
              " with LF alone instead of CR LF: a lone LF ends no field, so a field runs on "
              "into the next line.");
    }
    if (carriageReturns > 0) {
      add(FindingKind::kCarriageReturnAlone, firstCarriageReturn,
          others(carriageReturns) +
              " with CR alone instead of CR LF: it ends a field like CR LF, but the file "
              "is meant to have CR LF line ends.");
    }
  }

  // True for a field that starts right at a CR with nothing but spaces before it on the line. A
  // lone LF does not count, nor does the end of the data.
  bool onBlankLine(const FieldRecord& record) const {
    const std::string_view bytes = read.bytes;
    if (record.begin >= bytes.size() || bytes[record.begin] != '\r') return false;
    for (std::uint64_t i = read.lines.lineStart(record.begin); i < record.begin; ++i) {
      if (bytes[i] != ' ') return false;
    }
    return true;
  }

  void numberField(const FieldRecord& record) {
    const std::string_view raw = read.bytes.substr(record.begin, record.end - record.begin);
    const std::string role = roleName(record.role);
    if (raw.find('\t') != std::string_view::npos) {
      add(FindingKind::kTabInNumber, record.begin,
          "The numeric field for " + role +
              " holds a TAB, which is dropped instead of ending the field, so the field "
              "reads " +
              inQuotes(record.text) + ".");
    }
    // length becomes the count of leading characters that form the number: 0 means no number at
    // all, and 2 for a text of 5 characters means that the last 3 were ignored.
    std::size_t length = 0;
    convertNumberText(record.text, &length);
    const std::string value = storedNumberText(record.stored);
    if (record.text.empty()) {
      // A blank line has a finding of its own.
      if (!onBlankLine(record)) {
        add(FindingKind::kNotWhollyANumber, record.begin,
            "The numeric field for " + role + " is empty; its value is 0.");
      }
    } else if (length == 0) {
      add(FindingKind::kNotWhollyANumber, record.begin,
          "The numeric field " + inQuotes(record.text) + " for " + role +
              " holds no number; its value is " + value + ".");
    } else if (length < record.text.size()) {
      add(FindingKind::kNotWhollyANumber, record.begin,
          "The numeric field " + inQuotes(record.text) + " for " + role +
              " is not wholly a number; only its leading " +
              inQuotes(std::string_view(record.text).substr(0, length)) +
              " counts, so its value is " + value + ".");
    }
    if (std::isinf(record.stored)) {
      add(FindingKind::kBeyondSinglePrecision, record.begin,
          "The number " + inQuotes(record.text) + " for " + role +
              " is beyond single precision; storing it is an overflow.");
    } else if (record.value != 0 && record.stored == 0) {
      // The value before storing tells a lost number from a true zero: 1e-50 is not 0 but is
      // stored as 0, while a plain "0" gets no finding.
      add(FindingKind::kBeyondSinglePrecision, record.begin,
          "The number " + inQuotes(record.text) + " for " + role +
              " is too small for single precision and is stored as 0.");
    }
    // An infinite value has its finding above. It would pass as whole, since floor leaves it as it
    // is, and get a range finding as well.
    if (std::isfinite(record.stored)) parameterRange(record);
  }

  // How far a whole count lies beyond the run's tables, and whether the wide
  // tables of voran-study --wide hold it.
  static std::string beyondTheTables(float v, int upper, int wideUpper, const std::string& unit,
                                     const std::string& states) {
    // A negative count lies below the range, not beyond it, so the sentence ends without this
    // part.
    if (v < 0) return "";
    const auto over = static_cast<long long>(v) - upper;
    std::string text = " It is " + std::to_string(over) + " " + unit + (over == 1 ? "" : "s") +
                       " beyond the tables of a run";
    if (!states.empty() && v <= static_cast<float>(wideUpper)) text += " (" + states + ")";
    // With upper 10 and wideUpper 20, 11 partial states give "It is 1 partial state beyond the
    // tables of a run (2^11 states)" and the limit of 20; 21 are reported as 11 beyond, without
    // the power.
    if (v <= static_cast<float>(wideUpper)) {
      return text + "; voran-study --wide takes up to " + std::to_string(wideUpper) + ".";
    }
    return text + ", and beyond the " + std::to_string(wideUpper) + " of voran-study --wide too.";
  }

  // Needs a finite value. Whether a count is whole is tested first, and one that is not gets no
  // range finding: 1000.5 is reported once, as not whole.
  void parameterRange(const FieldRecord& record) {
    const float v = record.stored;
    const std::string value = storedNumberText(v);
    const bool whole = std::floor(v) == v;
    if (record.role == FieldRole{Filled::kPartialStateCount}) {
      if (!whole) {
        add(FindingKind::kPartialStateCountRange, record.begin,
            "The number of partial states N = " + value + " is not a whole number.");
      } else if (v < 0 || v > kMaxPartialState) {
        add(FindingKind::kPartialStateCountRange, record.begin,
            "The number of partial states N = " + value + " is outside 0 to " +
                std::to_string(kMaxPartialState) + "." +
                beyondTheTables(v, kMaxPartialState, kWideMaxPartialState, "partial state",
                                "2^" + value + " states"));
      }
    } else if (record.role == FieldRole{Filled::kHorizon}) {
      if (!whole) {
        add(FindingKind::kHorizonRange, record.begin,
            "The number of periods T = " + value + " is not a whole number.");
      } else if (v < 0 || v > kMaxPeriodRow - 1) {
        add(FindingKind::kHorizonRange, record.begin,
            "The number of periods T = " + value + " is outside 0 to " +
                std::to_string(kMaxPeriodRow - 1) + "." +
                beyondTheTables(v, kMaxPeriodRow - 1, kWideMaxPeriodRow - 1, "period", ""));
      }
    } else if (record.role == FieldRole{Filled::kReportMode} && v != 0 && v != 1) {
      add(FindingKind::kReportModeValue, record.begin,
          "The report mode " + value +
              " is neither 0 nor 1; any value other than 1 reports every state.");
    }
  }

  // True when a comment that begins with a number is probably not the
  // comment its author wrote after that number: an ordinary phrase such as
  // "1 via 2" or "5 year periods" follows its number on the same line, while
  // fields that have shifted leave a number at the start of a line read as a
  // comment (the line before ended without its comment, or a blank line was
  // read as the number), a number field that holds no number before a
  // comment that holds it (a TAB or a space before the number), or a number
  // cut off by a comma with its digits going on in the comment ("1,500").
  bool looksShifted(std::size_t index) const {
    const FieldRecord& comment = read.log[index];
    const std::string_view bytes = read.bytes;
    // Stays true for a comment at the very start of its line, where the loop does not run.
    bool firstOnItsLine = true;
    for (std::uint64_t i = read.lines.lineStart(comment.begin); i < comment.begin; ++i) {
      if (bytes[i] != ' ') firstOnItsLine = false;
    }
    if (firstOnItsLine) return true;
    const FieldRecord* number = nullptr;
    for (std::size_t k = index; k-- > 0;) {
      if (read.log[k].kind != FieldKind::kAdjustment) {
        number = &read.log[k];
        break;
      }
    }
    if (number == nullptr || number->kind != FieldKind::kNumber) return false;
    std::size_t length = 0;
    convertNumberText(number->text, &length);
    if (length == 0) return true;
    // For "1,500" at offset 0 the number ends at 1, where the comma is, and the comment begins at
    // 2, so the number counts as cut off. A comment that begins further on is taken as an ordinary
    // one.
    return number->end < bytes.size() && bytes[number->end] == ',' &&
           number->end + 1 == comment.begin;
  }

  void textField(std::size_t index) {
    const FieldRecord& record = read.log[index];
    const std::string_view bytes = read.bytes;
    // A comma after text in quotes only separates it from the next field; after text without
    // quotes it may have cut the text short, so only that case is reported.
    const bool quotedText = record.begin < bytes.size() && bytes[record.begin] == '"';
    if (record.role.comment && beginsWithNumber(record.text) && looksShifted(index)) {
      add(FindingKind::kCommentBeginsWithNumber, record.begin,
          capitalized(fieldName(record.role)) + " begins with a number, " + inQuotes(record.text) +
              ": a sign that the fields have shifted.");
    }
    if (!quotedText && record.end < bytes.size() && bytes[record.end] == ',') {
      const FieldRecord* next = nullptr;
      for (std::size_t k = index + 1; k < read.log.size(); ++k) {
        if (read.log[k].kind != FieldKind::kAdjustment) {
          next = &read.log[k];
          break;
        }
      }
      add(FindingKind::kCommaInText, record.end,
          capitalized(fieldName(record.role)) + " ends at a comma, so " +
              (next != nullptr ? "what follows it is read as " + fieldName(next->role)
                               : std::string("what follows it is never read")) +
              "; text in double quotes may hold commas.");
    }
    if (onBlankLine(record)) {
      add(FindingKind::kBlankLine, record.begin,
          "This blank line is read as " + fieldName(record.role) + ".");
    }
  }

  // Reports the empty number that numberField passes over. Both must use onBlankLine, or such a
  // field gets two findings or none.
  void blankNumber(const FieldRecord& record) {
    if (onBlankLine(record)) {
      add(FindingKind::kBlankLine, record.begin,
          "This blank line is read as " + roleName(record.role) + " = " +
              storedNumberText(record.stored) + ".");
    }
  }

  void commentPlacement(std::size_t index) {
    const FieldRecord& number = read.log[index];
    // The log entry right after the number is taken as its comment; without one there is nothing
    // to judge.
    if (index + 1 >= read.log.size()) return;
    const FieldRecord& comment = read.log[index + 1];
    // A blank line read as the number has a finding of its own.
    if (onBlankLine(number)) return;
    // Where the comment starts, or where the read of it stopped.
    const std::uint64_t commentStart = comment.complete ? comment.begin : read.stopOffset(comment);
    // The end of the data is tested first: the read may have stopped there on a later line than
    // the number, and the next branch would then say that the comment was read from that line.
    if (!comment.complete && read.atEndOfData(commentStart)) {
      add(FindingKind::kNumberWithoutComment, number.begin,
          "The number for " + roleName(number.role) +
              " has no comment after it: the file ends where its comment should be.");
    } else if (read.lines.line(commentStart) > read.lines.line(number.begin)) {
      add(FindingKind::kNumberWithoutComment, number.begin,
          "The number for " + roleName(number.role) +
              " has no comment on its line, so its comment is read from line " +
              std::to_string(read.lines.line(commentStart)) + ".");
    }
  }

  void dataAfterLastField() {
    // When loading did not finish, bytes left over are no sign of extra data.
    if (!read.loadingFinished()) return;
    const FieldRecord* last = nullptr;
    int count = 0;
    for (const FieldRecord& record : read.log) {
      if (record.kind == FieldKind::kAdjustment) continue;
      last = &record;
      ++count;
    }
    if (last == nullptr) return;
    const std::string_view bytes = read.bytes;
    // Separators, line ends and end-of-file markers are no data, so blank lines at the end are
    // accepted. The first other byte gives the single finding, on its own line.
    for (std::uint64_t i = last->end; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' ||
          c == static_cast<char>(kEndOfFileMarker)) {
        continue;
      }
      add(FindingKind::kDataAfterLastField, i,
          "The file goes on after the last field the model needs (field " + std::to_string(count) +
              ", " + fieldName(last->role) + "); what follows is never read.");
      return;
    }
  }

  void all() {
    lineEnds();
    for (std::size_t i = 0; i < read.log.size(); ++i) {
      const FieldRecord& record = read.log[i];
      // An incomplete field is not judged by itself; commentPlacement, called for the number
      // before it, reports a comment that is missing.
      if (!record.complete) continue;
      if (record.kind == FieldKind::kNumber) {
        numberField(record);
        blankNumber(record);
        commentPlacement(i);
      } else if (record.kind == FieldKind::kText) {
        textField(i);
      }
    }
    dataAfterLastField();
    // lineEnds runs first yet may report a late line, so the list is not in order before this.
    // Being stable, the sort leaves findings of the same line and kind in the order the rules
    // added them.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
      if (a.line != b.line) return a.line < b.line;
      return a.kind < b.kind;
    });
  }
};

}  // namespace

std::vector<Finding> findFindings(const ReadView& read) {
  FindingRules rules{read, {}};
  rules.all();
  // findings is a member, so without std::move the return would copy it.
  return std::move(rules.findings);
}

}  // namespace voran
