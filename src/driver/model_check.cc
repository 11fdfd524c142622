/*
 * Checks a model file by carrying out a real run on its bytes in memory and then explaining what
 * the run did. The run leaves a log of the fields it read and adjusted, an outcome with an error
 * number and location, and the filled model. Checker turns these into the field table, the
 * findings and the outcome sentence, using LineIndex to change byte offsets into lines and
 * columns. The field table must be built before the findings, because one of the checks looks at
 * it. The functions at the end give names, exit statuses and printable forms to the code that
 * shows the report.
 */
#include "driver/model_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "driver/run.h"
#include "engine/model.h"
#include "input/field_reader.h"
#include "input/number_text.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/error_location.h"
#include "runtime/error_text.h"
#include "runtime/run_error.h"

namespace voran {

namespace {

constexpr char kCommentPrefix[] = "comment after ";

// Line starts of the file, as an editor shows lines: CR LF, a lone CR and a
// lone LF each end one.
struct LineIndex {
  // Offset 0 is in the list from the beginning, so even an empty file has one start and the
  // lookups below always find a line. The list grows in rising order, which the binary search
  // needs.
  std::vector<std::uint64_t> starts{0};

  explicit LineIndex(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r') {
        // Stepping over the LF makes CR LF count once. For "a", CR, LF, "b" the starts are 0 and
        // 3.
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        starts.push_back(i + 1);
      } else if (bytes[i] == '\n') {
        starts.push_back(i + 1);
      }
    }
  }

  // Starts at or past the end are not counted, so a line end at the very end of the file opens no
  // further line. "a", CR, LF has size 3 and starts 0 and 3, which gives one line; an empty file
  // has none.
  int lineCount(std::uint64_t size) const {
    return static_cast<int>(
        std::count_if(starts.begin(), starts.end(), [size](std::uint64_t s) { return s < size; }));
  }

  int line(std::uint64_t offset) const {
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), offset) -
                            starts.begin());
  }

  int column(std::uint64_t offset) const {
    return static_cast<int>(offset - starts[static_cast<std::size_t>(line(offset) - 1)] + 1);
  }

  std::uint64_t lineStart(std::uint64_t offset) const {
    return starts[static_cast<std::size_t>(line(offset) - 1)];
  }
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only the first bytes matter: an optional sign, then a digit or a point followed by a digit.
// "-.5" and "3rd year" pass, "+" and ".x" do not, and neither does text that starts with a space.
bool beginsWithNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i < text.size() && isDigit(text[i])) return true;
  return i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1]);
}

// Searching backwards from position 0 can match only at the start, so this tests for the prefix
// without scanning the whole role.
bool isComment(const std::string& role) { return role.rfind(kCommentPrefix, 0) == 0; }

// The field as a person names it in a sentence.
std::string fieldName(const std::string& role) {
  if (role == "title") return "the title";
  // sizeof counts the closing zero byte as well, hence the - 1, which cuts off exactly the 14
  // bytes of "comment after ".
  if (isComment(role)) return "the comment after " + role.substr(sizeof kCommentPrefix - 1);
  return role;
}

std::string capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

std::string inQuotes(std::string_view bytes) { return "\"" + visibleBytes(bytes) + "\""; }

std::string at(const LineIndex& lines, std::uint64_t offset) {
  return "line " + std::to_string(lines.line(offset)) + ", column " +
         std::to_string(lines.column(offset));
}

// The stage of a run that a statement location belongs to: its hundreds
// (error_location.h numbers the statements that way).
int stageOf(int location) { return location / 100; }
// Location 102 gives 102 / 100 = 1. These values have to follow the numbering in error_location.h,
// or stops are described with the wrong stage.
constexpr int kDriverStage = 1;
constexpr int kLoadingStage = 2;
constexpr int kStateEncodingStage = 3;
constexpr int kEntryCostStage = 4;
constexpr int kRecursionStage = 5;

// Everything the checks look at: the bytes, their lines and the run's log.
struct Checker {
  // The bytes are a view and the log, the run and the report are references, so a Checker must not
  // outlive the data that checkModel gives it.
  std::string_view bytes;
  LineIndex lines;
  const FieldLog& log;
  const RunOutcome& run;
  CheckReport& report;

  // Where the read of an unfinished field stopped: its search start with
  // the leading spaces skipped, as every field start skips them.
  std::uint64_t stopOffset(const FieldRecord& record) const {
    // If nothing but spaces is left, the result is bytes.size(), which callers have to test before
    // they use it as an index.
    std::uint64_t offset = record.begin;
    while (offset < bytes.size() && bytes[offset] == ' ') ++offset;
    return offset;
  }

  // Only the last record is looked at, which relies on the run ending with the field or adjustment
  // that could not be completed.
  const FieldRecord* unfinished() const {
    if (log.empty() || log.back().complete) return nullptr;
    return &log.back();
  }

  // False when the run stopped before the model was loaded: while opening
  // the files or in the loading stage itself.
  bool loadingFinished() const {
    // Locations of the driver stage lie on both sides of loading. Those up to kOpenModel come
    // before it; a later one, such as closing the files, means that the model was loaded.
    const int location = run.errorLocation;
    return run.errorNumber == 0 ||
           !(location <= errorLocation(Stmt::kOpenModel) || stageOf(location) == kLoadingStage);
  }

  // The test of the kind matters because an adjustment can carry the same role as the number it
  // changes. The result points into the log and is null if the number was never read.
  const FieldRecord* findNumber(const std::string& role) const {
    for (const FieldRecord& record : log) {
      if (record.complete && record.kind == FieldKind::kNumber && record.role == role) {
        return &record;
      }
    }
    return nullptr;
  }

  void add(FindingKind kind, std::uint64_t offset, std::string sentence) {
    report.findings.push_back(Finding{kind, lines.line(offset), std::move(sentence)});
  }

  void tableOfFields() {
    int number = 0;
    for (const FieldRecord& record : log) {
      // A field whose read did not finish has no row; the outcome sentence describes it instead.
      if (!record.complete) continue;
      CheckedField field;
      field.kind = record.kind;
      field.stored = record.stored;
      field.role = record.role;
      if (record.kind != FieldKind::kAdjustment) {
        // Only fields read from the file take a number, so an adjustment between two fields leaves
        // no gap in the count.
        field.number = ++number;
        field.begin = record.begin;
        field.end = record.end;
        field.line = lines.line(record.begin);
        field.column = lines.column(record.begin);
        // The raw bytes are copied, so the report stays valid after the file's bytes are gone.
        field.raw.assign(bytes.substr(record.begin, record.end - record.begin));
        field.text = record.text;
      }
      report.fields.push_back(std::move(field));
    }
  }

  // The end of what the run read: where the last field ends, or where the
  // read of an unfinished one stopped.
  std::uint64_t readEnd() const {
    std::uint64_t end = 0;
    for (const FieldRecord& record : log) {
      // An adjustment takes up no bytes of the file, so it cannot move the end.
      if (record.kind == FieldKind::kAdjustment) continue;
      end = std::max(end, record.complete ? record.end : stopOffset(record));
    }
    return end;
  }

  void lineEnds() {
    // record.end is the offset just after a field, where the byte that ended it stands. The loop
    // includes that byte, so the line end that closes the last field is checked too. For an empty
    // file size() - 1 wraps to a huge value, and the test in the loop then keeps any byte from
    // being read.
    const std::uint64_t end = std::min<std::uint64_t>(readEnd(), bytes.size() - 1);
    int lineFeeds = 0;
    int carriageReturns = 0;
    std::uint64_t firstLineFeed = 0;
    std::uint64_t firstCarriageReturn = 0;
    for (std::uint64_t i = 0; !bytes.empty() && i <= end; ++i) {
      // An LF is alone if no CR stands before it, and a CR is alone if no LF follows it. In "a",
      // LF, "b", CR, LF, "c", CR the LF at offset 1 and the CR at offset 6 are counted, the pair
      // at 3 and 4 is not.
      if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
        if (lineFeeds++ == 0) firstLineFeed = i;
      } else if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) {
        if (carriageReturns++ == 0) firstCarriageReturn = i;
      }
    }
    // Each kind of line end gets one finding, at its first place, with the rest as a count: 1
    // gives "This line ends", 3 gives "This line and 2 more end".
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

  // The end of the data, or an end-of-file marker, where no field can start.
  bool atEndOfData(std::uint64_t offset) const {
    return offset >= bytes.size() || bytes[offset] == static_cast<char>(kEndOfFileMarker);
  }

  bool onBlankLine(const FieldRecord& record) const {
    // An empty field on a blank line begins at the CR that ends it. If anything but spaces stands
    // before that CR on its line, the field is merely missing at the end of a line with content.
    if (record.begin >= bytes.size() || bytes[record.begin] != '\r') return false;
    for (std::uint64_t i = lines.lineStart(record.begin); i < record.begin; ++i) {
      if (bytes[i] != ' ') return false;
    }
    return true;
  }

  void numberField(const FieldRecord& record) {
    const std::string_view raw = bytes.substr(record.begin, record.end - record.begin);
    const std::string& role = record.role;
    // The raw bytes are searched, because the TAB is already gone from record.text.
    if (raw.find('\t') != std::string_view::npos) {
      add(FindingKind::kTabInNumber, record.begin,
          "The numeric field for " + role +
              " holds a TAB, which is dropped instead of ending the field, so the field "
              "reads " +
              inQuotes(record.text) + ".");
    }
    std::size_t length = 0;
    // Only the length is wanted here: how many leading bytes of the text form the number. For
    // "12abc" it is 2 of 5, so the finding says that only "12" counts. The value shown comes from
    // the record.
    convertNumberText(record.text, &length);
    const std::string value = storedNumberText(record.stored);
    // Empty text has to be tested first, since its length is 0 as well and it would otherwise be
    // reported as holding no number.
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
    // value is the number as read and stored is the same number in single precision. 1E39 becomes
    // infinite there, and 1E-60 becomes 0 although value is not 0.
    if (std::isinf(record.stored)) {
      add(FindingKind::kBeyondSinglePrecision, record.begin,
          "The number " + inQuotes(record.text) + " for " + role +
              " is beyond single precision; storing it is an overflow.");
    } else if (record.value != 0 && record.stored == 0) {
      add(FindingKind::kBeyondSinglePrecision, record.begin,
          "The number " + inQuotes(record.text) + " for " + role +
              " is too small for single precision and is stored as 0.");
    }
    // A number that overflowed already has its finding, so it does not get a second one for its
    // range.
    if (std::isfinite(record.stored)) parameterRange(record);
  }

  void parameterRange(const FieldRecord& record) {
    const float v = record.stored;
    const std::string value = storedNumberText(v);
    const bool whole = std::floor(v) == v;
    if (record.role == "partialStateCount") {
      // The test for a whole number comes first, so 2.5 gets one finding and is not compared with
      // the limits as well.
      if (!whole) {
        add(FindingKind::kPartialStateCountRange, record.begin,
            "The number of partial states N = " + value + " is not a whole number.");
      } else if (v < 0 || v > kMaxPartialState) {
        add(FindingKind::kPartialStateCountRange, record.begin,
            "The number of partial states N = " + value + " is outside 0 to " +
                std::to_string(kMaxPartialState) + ".");
      }
    } else if (record.role == "horizon") {
      if (!whole) {
        // The upper limit is one less than the last period row, because the recursion also sets
        // values for period T + 1.
        add(FindingKind::kHorizonRange, record.begin,
            "The number of periods T = " + value + " is not a whole number.");
      } else if (v < 0 || v > kMaxPeriodRow - 1) {
        add(FindingKind::kHorizonRange, record.begin,
            "The number of periods T = " + value + " is outside 0 to " +
                std::to_string(kMaxPeriodRow - 1) + ".");
      }
    } else if (record.role == "reportMode" && v != 0 && v != 1) {
      add(FindingKind::kReportModeValue, record.begin,
          "The report mode " + value +
              " is neither 0 nor 1; any value other than 1 reports every state.");
    }
  }

  void textField(std::size_t index) {
    const FieldRecord& record = log[index];
    // After quoted text a comma is an ordinary separator, so only text without quotes is checked
    // for one below.
    const bool quotedText = record.begin < bytes.size() && bytes[record.begin] == '"';
    // The title is left out, as it may well begin with a number. A comment that does so suggests
    // that a number was read in the place of text.
    if (isComment(record.role) && beginsWithNumber(record.text)) {
      add(FindingKind::kCommentBeginsWithNumber, record.begin,
          capitalized(fieldName(record.role)) + " begins with a number, " + inQuotes(record.text) +
              ": a sign that the fields have shifted.");
    }
    // record.end is the offset of the byte that ended the field. With the comment "rate, per year"
    // the field stops after "rate", and "per year" goes to the next field.
    if (!quotedText && record.end < bytes.size() && bytes[record.end] == ',') {
      const FieldRecord* next = nullptr;
      for (std::size_t k = index + 1; k < log.size(); ++k) {
        // Adjustments read nothing, so they are passed over. The next field counts even if its
        // read did not finish, because it did start on the text after the comma.
        if (log[k].kind != FieldKind::kAdjustment) {
          next = &log[k];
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

  // This takes the place of the finding for an empty number, which numberField leaves out on a
  // blank line, and shows the value that the run stored.
  void blankNumber(const FieldRecord& record) {
    if (onBlankLine(record)) {
      add(FindingKind::kBlankLine, record.begin,
          "This blank line is read as " + record.role + " = " + storedNumberText(record.stored) +
              ".");
    }
  }

  void commentPlacement(std::size_t index) {
    const FieldRecord& number = log[index];
    // The record after a number is taken as its comment. If there is none, the run stopped before
    // it began to read one.
    if (index + 1 >= log.size()) return;
    const FieldRecord& comment = log[index + 1];
    // A blank line read as the number has a finding of its own.
    if (onBlankLine(number)) return;
    // Where the comment starts, or where the read of it stopped.
    const std::uint64_t commentStart = comment.complete ? comment.begin : stopOffset(comment);
    if (!comment.complete && atEndOfData(commentStart)) {
      add(FindingKind::kNumberWithoutComment, number.begin,
          "The number for " + number.role +
              " has no comment after it: the file ends where its comment should be.");
    } else if (lines.line(commentStart) > lines.line(number.begin)) {
      add(FindingKind::kNumberWithoutComment, number.begin,
          "The number for " + number.role +
              " has no comment on its line, so its comment is read from line " +
              std::to_string(lines.line(commentStart)) + ".");
    }
  }

  void dataAfterLastField() {
    // A run that stopped while loading has not reached its last field, so the rest of the file is
    // not surplus. The empty table returns here as well, because last would stay null and could
    // not be read below; this is why tableOfFields has to run first.
    if (!loadingFinished() || report.fields.empty()) return;
    const FieldRecord* last = nullptr;
    int count = 0;
    for (const FieldRecord& record : log) {
      if (record.kind == FieldKind::kAdjustment) continue;
      last = &record;
      ++count;
    }
    for (std::uint64_t i = last->end; i < bytes.size(); ++i) {
      const char c = bytes[i];
      // Blanks, line ends, commas and end-of-file markers after the last field are harmless
      // leftovers. The search goes on past a marker, and the first other byte gives the single
      // finding.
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

  void findings() {
    lineEnds();
    for (std::size_t i = 0; i < log.size(); ++i) {
      const FieldRecord& record = log[i];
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
    // Findings are sorted by line and then by the order of the enumerators in FindingKind, so
    // moving an enumerator changes the output. Findings equal in both keep the order in which they
    // were added.
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding& a, const Finding& b) {
                       if (a.line != b.line) return a.line < b.line;
                       return a.kind < b.kind;
                     });
  }

  // Besides returning the words, this stores the field and its place in the outcome, so it should
  // be called only for the field that the stop is blamed on. A later call replaces what an earlier
  // one stored.
  std::string fieldAt(const std::string& role, std::uint64_t offset) {
    report.outcome.field = role;
    report.outcome.line = lines.line(offset);
    report.outcome.column = lines.column(offset);
    return fieldName(role) + " at " + at(lines, offset);
  }

  // What the run was doing when it stopped, while loading the model.
  std::string loadingStop(int number, Stmt statement) {
    const FieldRecord* open = unfinished();
    if (number == kErrorOverflow) {
      // An adjustment still open at an overflow is the one that failed. It has no place of its
      // own, so the place of the number it was changing is used, if that number is in the log.
      if (open != nullptr && open->kind == FieldKind::kAdjustment) {
        const FieldRecord* read = findNumber(open->role);
        std::string where = "adjusting " + open->role;
        if (read != nullptr) where = "adjusting " + fieldAt(open->role, read->begin);
        report.outcome.field = open->role;
        return where +
               " by the volume times entryCostPerUnit: the result is beyond single precision";
      }
      // The largest single precision value lies just below 2^128, so N = 127 still fits and N =
      // 128 overflows.
      if (statement == Stmt::kComputeStateCount) {
        const FieldRecord* n = findNumber("partialStateCount");
        report.outcome.field = "stateCount";
        std::string where = "computing stateCount = 2^N";
        if (n != nullptr) {
          report.outcome.line = lines.line(n->begin);
          report.outcome.column = lines.column(n->begin);
          where += " for N = " + storedNumberText(n->stored) + " at " + at(lines, n->begin);
        }
        return where + ": the result is beyond single precision";
      }
      // Going backwards names the latest number that was stored as infinite, even if other records
      // were logged after it.
      for (auto it = log.rbegin(); it != log.rend(); ++it) {
        if (it->complete && it->kind == FieldKind::kNumber && std::isinf(it->stored)) {
          return "after reading " + fieldAt(it->role, it->begin) +
                 ": its value is beyond single precision";
        }
      }
    }
    // A text or number whose read did not finish is reported where reading stopped, after the
    // leading spaces, which can be a later place than the start of its record.
    if (open != nullptr && open->kind != FieldKind::kAdjustment) {
      const std::uint64_t stop = stopOffset(*open);
      const std::string where = "reading " + fieldAt(open->role, stop);
      // The input can end in two ways, at the last byte or at an end-of-file marker before it, and
      // the sentence says which one was met.
      if (number == kErrorInputPastEnd) {
        return where + (stop >= bytes.size() ? ", where the file ends"
                                             : ", where an end-of-file marker ^Z stands");
      }
      if (number == kErrorStringTooLong) {
        return where + ": the text is longer than " + std::to_string(kMaxTextFieldBytes) + " bytes";
      }
      return where;
    }
    // With no unfinished record and a number as the last one, the read itself succeeded and the
    // stop came while its value was being put in place, for example in a table with too few rows.
    if (!log.empty() && log.back().kind == FieldKind::kNumber) {
      const FieldRecord& last = log.back();
      std::string where = "storing " + fieldAt(last.role, last.begin);
      if (number == kErrorSubscriptOutOfRange) {
        where +=
            ": the tables hold at most " + std::to_string(kMaxPartialState) + " partial states";
      }
      return where;
    }
    return "loading the model";
  }

  // What the run was doing when it stopped after the model was loaded.
  std::string laterStop(Stmt statement) {
    const int location = errorLocation(statement);
    std::string where = "after the model is loaded, ";
    const FieldRecord* cause = nullptr;
    const int stage = stageOf(location);
    if (stage == kDriverStage) {
      where += "closing the files";
    } else if (stage == kStateEncodingStage) {
      where += "building the state table";
    } else if (stage == kEntryCostStage) {
      where += "deriving the entry costs";
    } else if (statement == Stmt::kBoundaryLoop || statement == Stmt::kBoundaryStore) {
      where += "setting the values of period T + 1";
      // These two statements are tested before the recursion stage below, so that they get their
      // own wording and the horizon as their cause.
      cause = findNumber("horizon");
    } else if (stage == kRecursionStage) {
      where += "in the backward recursion";
      if (statement == Stmt::kDiscount) cause = findNumber("interestRate");
    } else {
      where += "writing the report";
    }
    // Without a known cause the outcome keeps no field, line or column, and the JSON then shows
    // them as null.
    if (cause != nullptr) {
      where += "; it comes from " + cause->role + " = " + storedNumberText(cause->stored) + " at " +
               at(lines, cause->begin);
      report.outcome.field = cause->role;
      report.outcome.line = lines.line(cause->begin);
      report.outcome.column = lines.column(cause->begin);
    }
    return where;
  }

  void outcome(const Model& model) {
    CheckOutcome& out = report.outcome;
    // An error number of 0 means that the whole run ended normally, not only the loading. An
    // overflow in the recursion therefore leaves loads unset, even though its sentence begins with
    // "after the model is loaded".
    if (run.errorNumber == 0) {
      const ModelParameters& p = model.parameters;
      out.loads = true;
      out.partialStateCount = p.partialStateCount;
      out.horizon = p.horizon;
      out.stateCount = p.stateCount;
      out.reportMode = p.reportMode;
      out.sentence = "The model loads: N = " + storedNumberText(p.partialStateCount) +
                     ", T = " + storedNumberText(p.horizon) + ", " +
                     storedNumberText(p.stateCount) + (p.stateCount == 1 ? " state" : " states") +
                     ", report mode " + storedNumberText(p.reportMode) +
                     (p.reportMode == 1 ? " (only the optimal path)." : " (every state).");
      return;
    }
    out.errorNumber = run.errorNumber;
    out.errorLocation = run.errorLocation;
    // The cast relies on the values of Stmt being the location numbers themselves.
    const Stmt statement = static_cast<Stmt>(run.errorLocation);
    const std::string where =
        loadingFinished() ? laterStop(statement) : loadingStop(run.errorNumber, statement);
    out.sentence = "A run stops with error " + std::to_string(run.errorNumber) + " (" +
                   std::string(errorText(run.errorNumber)) +
                   ") at pgm-ctr: " + std::to_string(run.errorLocation) + ", " + where + ".";
  }
};

}  // namespace

// These names are the values of "finding" in the JSON document, so scripts may depend on them;
// changing one changes the output format.
std::string_view findingName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kLineFeedAlone:
      return "lf-line-end";
    case FindingKind::kCarriageReturnAlone:
      return "cr-line-end";
    case FindingKind::kTabInNumber:
      return "tab-in-number";
    case FindingKind::kNotWhollyANumber:
      return "not-a-number";
    case FindingKind::kCommentBeginsWithNumber:
      return "comment-begins-with-number";
    case FindingKind::kCommaInText:
      return "comma-in-text";
    case FindingKind::kBlankLine:
      return "blank-line";
    case FindingKind::kNumberWithoutComment:
      return "number-without-comment";
    case FindingKind::kPartialStateCountRange:
      return "partial-state-count";
    case FindingKind::kHorizonRange:
      return "horizon";
    case FindingKind::kReportModeValue:
      return "report-mode";
    case FindingKind::kDataAfterLastField:
      return "data-after-last-field";
    case FindingKind::kBeyondSinglePrecision:
      return "beyond-single-precision";
  }
  return "unknown";
}

CheckReport checkModel(std::string_view bytes) {
  // This comes before the run and before any conversion in the checks, so that both work in the
  // same arithmetic mode.
  setExtendedArithmetic();
  // Every table and scalar starts at 0, as in a run.
  auto model = std::make_unique<Model>();
  FieldLog log;
  std::string reportText;
  RunIo io;
  // The run takes its model from these bytes and puts its report into a local string that is then
  // dropped. The pointers refer to local variables, which must live until executeRun returns.
  io.modelBytes = &bytes;
  io.reportText = &reportText;
  io.fieldLog = &log;
  const RunOutcome run = executeRun(*model, io);

  CheckReport report;
  report.size = bytes.size();
  Checker checker{bytes, LineIndex(bytes), log, run, report};
  report.lineCount = checker.lines.lineCount(bytes.size());
  checker.tableOfFields();
  checker.findings();
  checker.outcome(*model);
  return report;
}

// For a file whose bytes could not be had there is no run and no log. Only the readable flag and
// the outcome are filled in, with a sentence built like that of Checker::outcome.
CheckReport checkUnreadableModel(int errorNumber) {
  CheckReport report;
  report.readable = false;
  report.outcome.errorNumber = errorNumber;
  report.outcome.errorLocation = errorLocation(Stmt::kOpenModel);
  report.outcome.sentence = "A run stops with error " + std::to_string(errorNumber) + " (" +
                            std::string(errorText(errorNumber)) +
                            ") at pgm-ctr: " + std::to_string(report.outcome.errorLocation) +
                            ", opening the model file.";
  return report;
}

// A run that stops gives 2 whatever the findings are; 1 means that the run ends normally but
// something was found, and 0 that nothing was.
int checkExitStatus(const CheckReport& report) {
  if (!report.outcome.loads) return 2;
  return report.findings.empty() ? 0 : 1;
}

std::string visibleBytes(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : bytes) {
    // Where char is signed, a byte above 127 would be negative and would fail the comparisons and
    // the hex digits below.
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '\t':
        shown += "\\t";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\n':
        shown += "\\n";
        break;
      // Backslashes and double quotes are escaped too, so the result can stand between quotes and
      // its end stays clear.
      case '\\':
        shown += "\\\\";
        break;
      case '"':
        shown += "\\\"";
        break;
      case kEndOfFileMarker:
        shown += "^Z";
        break;
      default:
        // Everything outside printable ASCII becomes two hex digits: byte 233 is 14 * 16 + 9 and
        // shows as \xE9. The result is therefore plain ASCII for any input.
        if (byte < 32 || byte >= 127) {
          shown += "\\x";
          shown += kHex[byte >> 4];
          shown += kHex[byte & 15];
        } else {
          shown += c;
        }
    }
  }
  return shown;
}

std::string storedNumberText(float value) {
  // Both signs of infinity give the same word, as the number itself is lost.
  if (std::isinf(value)) return "overflow";
  // -0 equals 0 in a comparison, so the sign bit has to be asked for.
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  const auto readsBack = [value](std::string_view text) {
    return static_cast<float>(convertNumberText(text)) == value;
  };
  char buffer[64];
  // Without a precision, to_chars gives the fewest digits that identify the value as a float, so
  // the single nearest to 0.1 shows as "0.1" and not as 0.100000001.
  const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, shortest.ptr);
  // The shortest form reads back under correct rounding; the field reader
  // rounds twice (to extended, then to single), so make sure.
  for (int digits = 9; !readsBack(text) && digits <= 17; ++digits) {
    // Nine significant digits tell any two singles apart. Each further digit brings the text
    // nearer to the exact value, which leaves less room for the second rounding to go the wrong
    // way.
    const auto longer =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    text.assign(buffer, longer.ptr);
  }
  return text;
}

}  // namespace voran
