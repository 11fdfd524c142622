// A record of every field the model loader reads and every value it adjusts,
// kept only when asked for, so that users can be shown how their model file
// was read by the very code that reads it in a run.
#ifndef VORAN_INPUT_FIELD_LOG_H_
#define VORAN_INPUT_FIELD_LOG_H_

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/number.h"

namespace voran {

enum class FieldKind { kNumber, kText, kAdjustment };

// What a field fills: the title, one of the six scalars, or an element of a
// table read from the file.
enum class Filled {
  kTitle,
  kReportMode,
  kPartialStateCount,
  kHorizon,
  kInterestRate,
  kRevenuePerUnit,
  kEntryCostPerUnit,
  kVolume,     // volume(first)
  kEntryCost,  // entryCost(first, second); the file holds row 1
  kViaCost,    // viaCost(first, second): entering `second` via `first`
};

struct FieldRole {
  Filled filled = Filled::kTitle;
  int first = 0;  // the table's subscripts; 0 for the title and the scalars
  int second = 0;
  bool comment = false;  // the comment after the number that fills it

  bool operator==(const FieldRole&) const = default;
};

// The role as users read it: "horizon", "volume(2)", "viaCost(1, 2)",
// "comment after entryCost(1, 3)".
std::string roleName(const FieldRole& role);
// The name of what is filled alone, without the indexes: "viaCost".
const char* filledName(Filled filled);

struct FieldRecord {
  FieldKind kind = FieldKind::kText;
  std::uint64_t begin = 0;  // byte offsets in the file; an adjustment has none
  std::uint64_t end = 0;
  std::string text;  // the stored bytes of the field
  Ext value = 0;     // a number field as converted
  float stored = 0;  // ... and as stored (also an adjustment's result)
  FieldRole role;
  // False for the field being read, or the value being adjusted, when the run
  // stopped: only its kind, its role and, for a field, `begin` = `end` = the
  // offset where the search for it started are known.
  bool complete = true;
};

using FieldLog = std::vector<FieldRecord>;

}  // namespace voran

#endif  // VORAN_INPUT_FIELD_LOG_H_
