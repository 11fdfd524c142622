// How a run read a model file, as the finding rules and the outcome
// narration look at it: the file's bytes and lines, the record of every field
// the run read, and how the run ended.
#ifndef VORAN_CHECK_READ_VIEW_H_
#define VORAN_CHECK_READ_VIEW_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "check/line_index.h"
#include "driver/run.h"
#include "input/field_log.h"

namespace voran {

struct ReadView {
  std::string_view bytes;
  LineIndex lines;
  const FieldLog& log;
  const RunOutcome& run;

  // Where the read of an unfinished field stopped: its search start with
  // the leading spaces skipped, as every field start skips them.
  std::uint64_t stopOffset(const FieldRecord& record) const;

  // The field or adjustment the run stopped in, or null.
  const FieldRecord* unfinished() const;

  // False when the run stopped before the model was loaded: while opening
  // the files or in the loading stage itself.
  bool loadingFinished() const;

  // The number field read for `role`, or null.
  const FieldRecord* findNumber(const FieldRole& role) const;

  // The end of the data, or an end-of-file marker, where no field can start.
  bool atEndOfData(std::uint64_t offset) const;

  // "line L, column C".
  std::string place(std::uint64_t offset) const;
};

// The field as a person names it in a sentence: "the title", "horizon",
// "the comment after volume(2)".
std::string fieldName(const FieldRole& role);

std::string capitalized(std::string text);

}  // namespace voran

#endif  // VORAN_CHECK_READ_VIEW_H_
