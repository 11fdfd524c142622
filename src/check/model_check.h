// Checking a model file before its report is trusted: how a run reads the
// file, field by field, which of its bytes are probably not read the way
// their author meant, and how a run on it ends. Everything shown comes from a
// real run on the bytes in memory, with the same field reader and model
// loader that a run of the program uses, so what is shown is what a run reads.
#ifndef VORAN_CHECK_MODEL_CHECK_H_
#define VORAN_CHECK_MODEL_CHECK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/field_log.h"

namespace voran {

// The traps of the file format, in the order the findings of one line are
// listed.
enum class FindingKind {
  kLineFeedAlone,
  kCarriageReturnAlone,
  kTabInNumber,
  kNotWhollyANumber,
  kCommentBeginsWithNumber,
  kCommaInText,
  kBlankLine,
  kNumberWithoutComment,
  kPartialStateCountRange,
  kHorizonRange,
  kReportModeValue,
  kDataAfterLastField,
  kBeyondSinglePrecision,
};

// A short fixed name for scripts, such as "lf-line-end".
std::string_view findingName(FindingKind kind);

// "number", "text" or "adjust".
std::string_view fieldKindName(FieldKind kind);

// One field as a run read it, or one value the loader adjusted.
struct CheckedField {
  int number = 0;  // 1, 2, ... in reading order; 0 for an adjustment
  FieldKind kind = FieldKind::kText;
  std::uint64_t begin = 0;  // byte offsets of the field's own bytes in the file
  std::uint64_t end = 0;
  int line = 0;      // where the field starts, from 1; 0 for an adjustment
  int column = 0;    // byte column, from 1
  std::string raw;   // the file's bytes from `begin` to `end`
  std::string text;  // the bytes the reader stored (TABs, LFs and quotes gone)
  float stored = 0;  // a number as stored, or the adjusted value
  FieldRole role;    // what it fills
};

struct Finding {
  FindingKind kind = FindingKind::kLineFeedAlone;
  int line = 0;  // the line it concerns
  std::string sentence;
};

// How a run on the file ends.
struct CheckOutcome {
  bool loads = false;  // true: the run ends normally
  // When it loads: the model's size and report mode as stored.
  float partialStateCount = 0;
  float horizon = 0;
  float stateCount = 0;
  float reportMode = 0;
  // When a run stops: the run-time error, and the field (as `roleName` names
  // it, or "stateCount") it arises at when there is one (`field` empty and
  // `line` 0 otherwise): `role` is that field's role, or `atStateCount` is
  // set for the derived stateCount.
  int errorNumber = 0;
  int errorLocation = 0;
  std::string field;
  FieldRole role;
  bool atStateCount = false;
  int line = 0;
  int column = 0;
  std::string sentence;  // the whole outcome, for a person
};

struct CheckReport {
  bool readable = true;  // false: the file could not be opened or read
  std::uint64_t size = 0;
  int lineCount = 0;
  std::vector<CheckedField> fields;
  std::vector<Finding> findings;  // by line, then in the order of FindingKind
  CheckOutcome outcome;
};

// Runs the model in `bytes` through a whole run in memory (no file is
// touched) and reports what it read, the findings and the outcome.
CheckReport checkModel(std::string_view bytes);

// The report for a model file that a run could not open or read: no fields,
// and the run stops with `errorNumber` while opening it.
CheckReport checkUnreadableModel(int errorNumber);

// 0: the model loads with no finding; 1: it loads with findings; 2: a run
// stops with an error.
int checkExitStatus(const CheckReport& report);

}  // namespace voran

#endif  // VORAN_CHECK_MODEL_CHECK_H_
