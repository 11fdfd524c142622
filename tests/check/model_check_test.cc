// Checking model files in memory: the fields as read, the findings with their
// lines, the outcome of a run, and the helpers that show bytes and numbers.
#include "check/model_check.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "check/check_json.h"
#include "check/shown_text.h"
#include "driver/run.h"
#include "engine/model.h"
#include "input/field_reader.h"
#include "input/number_text.h"
#include "runtime/arithmetic_mode.h"
#include "support/model_fixture.h"

namespace voran::testing {
namespace {

// Builds model files as byte strings, passes them to checkModel and compares the report with
// expected values: findings by kind and line, the outcome of a run, and the table of fields. Most
// inputs are small edits of one example model or of a seven-line model without partial states, so
// a case shows the effect of a single change. One test goes past the report to the loader's own
// field log, through runModelBytes. The fixture gives each of its tests a fresh arithmetic scope,
// while the tests of number lengths and visible bytes call their helper directly and do without
// it.
class ModelCheckTest : public ::testing::Test {
 protected:
  // Constructed before a test's body starts and destroyed after it ends, so it spans all the
  // arithmetic a test of this fixture does.
  const ArithmeticScope arithmetic_;
};

// 15 lines and 400 bytes, as FieldTableOfTheExample checks. Other tests find their place in it by
// searching for text such as "5 periods" or "150 enter", or by byte offset, so a change to the
// fixture's wording has to be carried into those searches and offsets.
std::string example() { return crlfLines(exampleModelLines()); }

std::string lfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A model of no partial states, seven lines, CR LF.
std::string smallModel(const std::string& horizonLine = "3 periods",
                       const std::string& interestLine = ".1 interest rate") {
  return crlfLines({"Small", "0 every state", "0 partial states", horizonLine, interestLine,
                    "5 revenue", "1 cost"});
}

using Expected = std::vector<std::pair<FindingKind, int>>;

// The findings are compared as a list, so an extra one, a missing one or two in another order
// fails the case. Findings and error are independent: a model may load with findings, or stop with
// some already listed.
struct FindingCase {
  const char* name;
  std::string bytes;
  Expected findings;  // kind and line, in the order listed
  int error;          // 0: the model loads
};

TEST_F(ModelCheckTest, FindingsAndTheirLines) {
  using K = FindingKind;
  std::string lineFeedOnce = example();
  lineFeedOnce.erase(lineFeedOnce.size() - 2, 1);  // the last line ends with LF alone
  std::string carriageReturnOnce = example();
  carriageReturnOnce.erase(carriageReturnOnce.find("\r\n5 periods") + 1, 1);
  std::vector<std::string> oneState = exampleModelLines();
  oneState[2] = "1 partial state";
  // Comments that are ordinary phrases beginning with a number, each after
  // its number on the same line: nothing has shifted.
  std::vector<std::string> naturalComments = exampleModelLines();
  naturalComments[3] = "5 periods of 1 year";
  naturalComments[7] = "100 1st partial state's volume";
  naturalComments[8] = "50 2nd partial state's volume";
  naturalComments[11] = "0 1 via 1";
  naturalComments[12] = "100 1 via 2";
  naturalComments[13] = "120 2 via 1";
  // The quotes keep the comma inside the comment; they are part of the C++ text and reach the
  // file.
  naturalComments[14] = "0 \"2 via 2, not used\"";

  const FindingCase cases[] = {
      {"example", example(), {}, 0},
      {"quoted comment keeps its comma",
       crlfLines(editedExample(7, "2 \"entry cost, per unit\"")),
       {},
       0},
      {"end-of-file marker after the last line", example() + "\x1A", {}, 0},
      {"blank lines after the last field", example() + "\r\n  \r\n", {}, 0},
      {"number forms that are wholly numbers", crlfLines(editedExample(6, "1.0E1 revenue")), {}, 0},
      {"radix form", crlfLines(editedExample(6, "&HA revenue")), {}, 0},
      {"lines ended by LF", lfLines(exampleModelLines()), {{K::kLineFeedAlone, 1}}, 62},
      {"one line ended by LF", lineFeedOnce, {{K::kLineFeedAlone, 15}}, 0},
      {"one line ended by CR", carriageReturnOnce, {{K::kCarriageReturnAlone, 3}}, 0},
      {"TAB before a comment of several words",
       crlfLines(editedExample(8, "100\tvolume of partial state 1")),
       {{K::kTabInNumber, 8}, {K::kNotWhollyANumber, 8}},
       0},
      // The TAB is taken into the field, the space ends it: horizon = 0, and
      // the 5 begins the comment.
      {"TAB and space before a number",
       crlfLines(editedExample(4, "\t 5 periods")),
       {{K::kTabInNumber, 4}, {K::kNotWhollyANumber, 4}, {K::kCommentBeginsWithNumber, 4}},
       0},
      {"word for a number",
       crlfLines(editedExample(6, "ten revenue")),
       {{K::kNotWhollyANumber, 6}},
       0},
      {"exponent letter without digits",
       crlfLines(editedExample(6, "1e revenue")),
       {{K::kNotWhollyANumber, 6}},
       0},
      {"empty numeric field before a comma",
       crlfLines(editedExample(6, ",revenue")),
       {{K::kNotWhollyANumber, 6}},
       0},
      {"thousands separator",
       crlfLines(editedExample(8, "1,000 volume")),
       {{K::kCommentBeginsWithNumber, 8}},
       0},
      {"decimal comma",
       crlfLines(editedExample(5, "0,05 interest")),
       {{K::kCommentBeginsWithNumber, 5}},
       0},
      {"natural comments that begin with a number", crlfLines(naturalComments), {}, 0},
      {"comma and space before a comment that begins with a number",
       crlfLines(editedExample(13, "150, 1 via 2")),
       {},
       0},
      {"number after a number on its line", crlfLines(editedExample(4, "5 5 periods")), {}, 0},
      // The title ends at the comma, "partial" is read as reportMode, and the
      // rest shifts by one line: N = 1 needs 19 fields, line 10 is never read.
      {"comma in the title",
       crlfLines(editedExample(1, "Two, partial states")),
       {{K::kNotWhollyANumber, 1}, {K::kCommaInText, 1}, {K::kDataAfterLastField, 10}},
       0},
      {"blank line between two entries",
       smallModel("3 periods\r\n"),
       {{K::kBlankLine, 5}, {K::kCommentBeginsWithNumber, 6}},
       0},
      {"blank title", "\r\n" + smallModel().substr(7), {{K::kBlankLine, 1}}, 0},
      // Every later field is read from the line after the one meant for it.
      {"number without its comment",
       crlfLines(editedExample(4, "5")),
       {{K::kNumberWithoutComment, 4}, {K::kCommentBeginsWithNumber, 5}},
       62},
      {"number without its comment before an indented line",
       smallModel("3", "  .1 interest rate"),
       {{K::kNumberWithoutComment, 4}, {K::kCommentBeginsWithNumber, 5}},
       62},
      {"number and comment on different lines after a trailing space",
       smallModel("3 \r\nperiods"),
       {{K::kNumberWithoutComment, 4}},
       0},
      {"number without comment before a text too long",
       crlfLines({"Small", "0", std::string(kMaxTextFieldBytes + 1, 'x')}),
       {{K::kNumberWithoutComment, 2}},
       15},
      {"N not whole",
       crlfLines(editedExample(3, "1.5 partial states")),
       {{K::kPartialStateCountRange, 3}, {K::kDataAfterLastField, 11}},
       0},
      {"N below 0",
       crlfLines(editedExample(3, "-1 partial states")),
       {{K::kPartialStateCountRange, 3}, {K::kDataAfterLastField, 8}},
       0},
      {"T outside the table", smallModel("26 periods"), {{K::kHorizonRange, 4}}, 9},
      {"T below 0", smallModel("-1 periods"), {{K::kHorizonRange, 4}}, 0},
      {"T not whole", smallModel("0.5 periods"), {{K::kHorizonRange, 4}}, 0},
      {"report mode 2",
       crlfLines(editedExample(2, "2 every state")),
       {{K::kReportModeValue, 2}},
       0},
      {"report mode -1",
       crlfLines(editedExample(2, "-1 every state")),
       {{K::kReportModeValue, 2}},
       0},
      {"N too small for the file", crlfLines(oneState), {{K::kDataAfterLastField, 11}}, 0},
      {"data after an end-of-file marker",
       example() + "\x1A" + "more",
       {{K::kDataAfterLastField, 16}},
       0},
      {"number beyond single precision",
       crlfLines(editedExample(8, "1E39 volume")),
       {{K::kBeyondSinglePrecision, 8}},
       6},
      {"number too small for single precision",
       smallModel("3 periods", "1E-50 interest rate"),
       {{K::kBeyondSinglePrecision, 5}},
       0},
  };
  for (const FindingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckReport report = checkModel(c.bytes);
    Expected got;
    for (const Finding& finding : report.findings) {
      got.emplace_back(finding.kind, finding.line);
      // The wording is left free here; a finding must merely have some.
      EXPECT_FALSE(finding.sentence.empty());
    }
    EXPECT_EQ(got, c.findings);
    EXPECT_EQ(report.outcome.errorNumber, c.error);
    EXPECT_EQ(report.outcome.loads, c.error == 0);
    // The error outranks the findings: 2 when a run stops, with or without findings; 1 when the
    // model loads with findings; 0 when it loads with none. The LF-ended file has a finding and
    // error 62, so it gives 2.
    EXPECT_EQ(checkExitStatus(report), c.error != 0 ? 2 : c.findings.empty() ? 0 : 1);
  }
}

// Lines and columns count from 1 and give the place where the stopping field was to begin or
// began. For the file of three spaces that is column 4, just past the last space.
struct OutcomeCase {
  const char* name;
  std::string bytes;
  int error;
  Stmt location;
  std::string field;  // where the error arises; empty when at no field
  int line;
  int column;
};

TEST_F(ModelCheckTest, OutcomeNamesTheFieldWhereARunStops) {
  std::string marker = example();
  marker.insert(marker.find("150 enter"), "\x1A");
  std::string nineStates = crlfLines(editedExample(3, "9 partial states"));
  for (int i = 0; i < 7; ++i) nineStates += "1 more\r\n";
  const OutcomeCase cases[] = {
      {"empty file", "", 62, Stmt::kReadTitle, "title", 1, 1},
      {"file of spaces", "   ", 62, Stmt::kReadTitle, "title", 1, 4},
      {"end-of-file marker", marker, 62, Stmt::kReadViaCost, "viaCost(2, 1)", 13, 1},
      {"last comment missing", example().substr(0, example().find(" enter 2 via 2")), 62,
       Stmt::kReadViaCost, "comment after viaCost(2, 2)", 15, 2},
      {"title too long", std::string(kMaxTextFieldBytes + 1, 't'), 15, Stmt::kReadTitle, "title", 1,
       1},
      {"nine partial states", nineStates, 9, Stmt::kReadVolume, "volume(9)", 16, 1},
      {"2^N beyond single precision",
       smallModel().replace(smallModel().find("0 partial"), 1, "128"), 6, Stmt::kComputeStateCount,
       "stateCount", 3, 1},
      {"overflow before the end of the file",
       crlfLines(editedExample(7, "1E39 cost")).substr(0, 146), 6, Stmt::kReadEntryCostPerUnit,
       "entryCostPerUnit", 7, 1},
      {"adjusted entry cost beyond single precision",
       crlfLines(editedExample(10, "3E38 entry cost")).replace(142, 1, "1E36"), 6,
       Stmt::kAdjustEntryCost, "entryCost(1, 1)", 10, 1},
      {"T beyond the table", smallModel("26 periods"), 9, Stmt::kBoundaryStore, "horizon", 4, 1},
      // e^100 and e^-25000, the first discount factors for t = 25.
      {"discount factor beyond single precision", smallModel("25 periods", "-4 interest rate"), 6,
       Stmt::kDiscount, "interestRate", 5, 1},
      {"discount factor past the exponential's range", smallModel("25 periods", "1000 interest"), 5,
       Stmt::kDiscount, "interestRate", 5, 1},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckReport report = checkModel(c.bytes);
    const CheckOutcome& outcome = report.outcome;
    EXPECT_FALSE(outcome.loads);
    EXPECT_EQ(outcome.errorNumber, c.error);
    EXPECT_EQ(outcome.errorLocation, errorLocation(c.location));
    EXPECT_EQ(outcome.field, c.field);
    // The JSON document gives the same field as a name with separate indexes.
    const nlohmann::json field =
        nlohmann::json::parse(renderCheckJson(report, "VRIN.txt")).at("outcome").at("field");
    if (c.field.empty()) {
      EXPECT_TRUE(field.is_null()) << field;
    } else {
      // Puts the separate JSON members together again in the form the report uses, so both can be
      // held against one expected text. With comment true, name "viaCost" and indexes [2, 2] this
      // gives "comment after viaCost(2, 2)"; a field without indexes, such as "title", gets no
      // parentheses.
      std::string named = field.at("comment").get<bool>() ? "comment after " : "";
      named += field.at("name").get<std::string>();
      const nlohmann::json& indexes = field.at("indexes");
      for (std::size_t i = 0; i < indexes.size(); ++i) {
        named += (i == 0 ? "(" : ", ") + std::to_string(indexes[i].get<int>());
      }
      if (!indexes.empty()) named += ")";
      EXPECT_EQ(named, c.field) << field;
    }
    EXPECT_EQ(outcome.line, c.line);
    EXPECT_EQ(outcome.column, c.column);
    // rfind with start 0 can match at the very beginning alone, so this tests the prefix. The rest
    // of the sentence may be reworded freely.
    EXPECT_EQ(outcome.sentence.rfind("A run stops with error " + std::to_string(c.error) + " (", 0),
              0u)
        << outcome.sentence;
  }
}

// Pins positions in the table as well as values, since the adjusted costs stand among the fields
// read and shift the indexes of those after them.
TEST_F(ModelCheckTest, FieldTableOfTheExample) {
  const CheckReport report = checkModel(example());
  EXPECT_TRUE(report.outcome.loads);
  EXPECT_EQ(report.outcome.partialStateCount, 2);
  EXPECT_EQ(report.outcome.horizon, 5);
  EXPECT_EQ(report.outcome.stateCount, 4);
  EXPECT_EQ(report.outcome.reportMode, 1);
  EXPECT_EQ(report.size, 400u);
  EXPECT_EQ(report.lineCount, 15);
  // 29 fields and the four adjusted costs.
  ASSERT_EQ(report.fields.size(), 33u);
  const CheckedField& interest = report.fields[7];
  EXPECT_EQ(interest.number, 8);
  EXPECT_EQ(interest.kind, FieldKind::kNumber);
  EXPECT_EQ(roleName(interest.role), "interestRate");
  EXPECT_EQ(interest.raw, ".05");
  EXPECT_EQ(interest.stored, 0.05f);
  EXPECT_EQ(interest.line, 5);
  EXPECT_EQ(interest.column, 1);
  const CheckedField& adjusted = report.fields[19];
  EXPECT_EQ(adjusted.kind, FieldKind::kAdjustment);
  EXPECT_EQ(adjusted.number, 0);
  EXPECT_EQ(roleName(adjusted.role), "entryCost(1, 1)");
  EXPECT_EQ(adjusted.stored, 500);
  // Index 30 holds field 29 because two adjusted costs come before it: 28 fields and 2 adjustments
  // fill indexes 0 to 29. The other two adjustments come after it, so the last field read is not
  // the last record.
  const CheckedField& last = report.fields[30];
  EXPECT_EQ(last.number, 29);
  EXPECT_EQ(roleName(last.role), "comment after viaCost(2, 2)");
  EXPECT_EQ(last.text, "enter 2 via 2 (not used)");
  EXPECT_EQ(last.line, 15);
  EXPECT_EQ(last.column, 3);
}

TEST_F(ModelCheckTest, RawBytesAndStoredTextOfAQuotedComment) {
  // Index 2 is the comment after the report mode. The raw bytes keep the quotes and the stored
  // text drops them; the comma between them neither ends the field nor gives a finding.
  const CheckReport report = checkModel(crlfLines(editedExample(2, "1 \"only, the path\"")));
  const CheckedField& comment = report.fields[2];
  EXPECT_EQ(comment.raw, "\"only, the path\"");
  EXPECT_EQ(comment.text, "only, the path");
  EXPECT_TRUE(report.findings.empty());
}

TEST_F(ModelCheckTest, UnreadableModelFile) {
  // There are no bytes to check here, so the report is made from the error number alone and still
  // has a full outcome, with the exit status of a run that stops.
  const CheckReport report = checkUnreadableModel(53);
  EXPECT_FALSE(report.readable);
  EXPECT_TRUE(report.fields.empty());
  EXPECT_EQ(report.outcome.errorNumber, 53);
  EXPECT_EQ(report.outcome.errorLocation, errorLocation(Stmt::kOpenModel));
  EXPECT_EQ(report.outcome.sentence,
            "A run stops with error 53 (File not found) at pgm-ctr: 102, opening the model file.");
  EXPECT_EQ(checkExitStatus(report), 2);
}

// The loader's log names the field it was reading when the run stopped.
TEST_F(ModelCheckTest, LoaderLogEndsWithTheFieldItStoppedAt) {
  struct LogCase {
    const char* name;
    std::string bytes;
    // Adjusted costs count as records too, which is why the whole example gives 33 and not its 29
    // fields. "Title\r\n1" gives 2: the number is complete at the end of the file, and the run
    // stops at the comment after it.
    std::size_t records;  // complete ones
    FieldKind stoppedKind;
    FieldRole stoppedRole;
    bool stopped;  // false: every record is complete
  };
  const std::string whole = example();
  const LogCase cases[] = {
      {"whole", whole, 33, FieldKind::kText, {}, false},
      {"empty", "", 0, FieldKind::kText, {Filled::kTitle}, true},
      {"title only", "Title\r\n", 1, FieldKind::kNumber, {Filled::kReportMode}, true},
      {"number only", "Title\r\n1", 2, FieldKind::kText, {Filled::kReportMode, 0, 0, true}, true},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.name);
    const InMemoryRun run = runModelBytes(c.bytes, InMemoryRunOptions{.recordFields = true});
    const FieldLog& log = run.fields;
    std::size_t complete = 0;
    for (const FieldRecord& record : log) complete += record.complete ? 1 : 0;
    EXPECT_EQ(complete, c.records);
    if (!c.stopped) {
      EXPECT_EQ(log.size(), c.records);
    } else {
      // The field being read has its record before it is complete, so a stopped run leaves exactly
      // one more than the complete ones, at the end of the log.
      ASSERT_EQ(log.size(), c.records + 1);
      EXPECT_FALSE(log.back().complete);
      EXPECT_EQ(log.back().kind, c.stoppedKind);
      EXPECT_EQ(roleName(log.back().role), roleName(c.stoppedRole));
      // In these cases the bytes run out before the field's first byte, so it begins at the very
      // end of the file.
      EXPECT_EQ(log.back().begin, c.bytes.size());
    }
  }
}

// The length covers the longest beginning of the text that is a number: "1.2.3" gives 3, for
// "1.2". An exponent letter counts when digits follow, so "1e+" gives 1 and "1e5" gives 3. A sign
// or prefix without a usable number gives 0, as do "-" and "&HZ".
TEST(NumberLengthTest, TellsHowMuchOfAFieldIsTheNumber) {
  const struct {
    const char* text;
    std::size_t length;
  } cases[] = {
      {"150", 3},   {"1.5E2", 5}, {"150abc", 3}, {"1e", 1},      {"1e+", 1},  {"1e5", 3},
      {"1D-2x", 4}, {"abc", 0},   {"", 0},       {"-", 0},       {"+-5", 0},  {"1.2.3", 3},
      {".5", 2},    {"1.", 2},    {"007", 3},    {"-.5e-3x", 6}, {"&H1F", 4}, {"&h1fz", 4},
      {"&17", 3},   {"&B102", 4}, {"&HZ", 0},    {"&H10000", 0}, {"&", 0},    {"E5", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects 99, so a conversion that left the length unset would fail even where 0 is
    // expected.
    std::size_t length = 99;
    const Ext value = convertNumberText(c.text, &length);
    EXPECT_EQ(length, c.length);
    // Asking for the length does not change the value.
    EXPECT_TRUE(value.sameBits(convertNumberText(c.text)));
  }
}

TEST(VisibleBytesTest, ShowsEveryByte) {
  const struct {
    // A std::string and not a C string, since one case holds a zero byte: built with the explicit
    // length 3, it keeps the bytes after the zero.
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"plain text 1.5", "plain text 1.5"},
      {"a\tb\r\nc", "a\\tb\\r\\nc"},
      {"end\x1A", "end^Z"},
      {"say \"x\" \\ y", "say \\\"x\\\" \\\\ y"},
      {std::string("\0\x1F\x7F", 3), "\\x00\\x1F\\x7F"},
      {"Z\xC3\xBCrich", "Z\\xC3\\xBCrich"},
  };
  for (const auto& c : cases) EXPECT_EQ(visibleBytes(c.bytes), c.shown) << c.shown;
}

// This text is for showing, and differs in places from the data outputs: negative zero is "-0"
// here and "-0.0" from dataNumberText, and an infinity reads "overflow".
TEST_F(ModelCheckTest, StoredNumbersAreShownShortestAndReadBack) {
  const struct {
    float value;
    const char* shown;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {0.05f, "0.05"},
      {100.0f, "100"},
      {1e6f, "1e+06"},
      {-3.0f, "-3"},
      {FLT_MAX, "3.4028235e+38"},
      {FLT_TRUE_MIN, "1e-45"},
      {1.7014118e38f, "1.7014118e+38"},
      {INFINITY, "overflow"},
  };
  for (const auto& c : cases) EXPECT_EQ(storedNumberText(c.value), c.shown) << c.shown;

  // Every finite value reads back through the field reader to the same value.
  std::mt19937 random(7);
  // The fixed seed makes the same patterns come up in each run, so a failure can be repeated.
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t bits = random();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // Random bits also give infinities and NaNs, which have no number text to read back. Zeros are
    // left out because == takes 0 and -0 as equal and would not notice a lost sign; for the values
    // that remain, equal means the same bits.
    if (!std::isfinite(value) || value == 0) continue;
    const std::string text = storedNumberText(value);
    const float back = static_cast<float>(convertNumberText(text));
    // ASSERT ends the test at the first value that fails, where EXPECT could print up to 200000
    // messages.
    ASSERT_EQ(back, value) << text;
  }
}

}  // namespace
}  // namespace voran::testing
