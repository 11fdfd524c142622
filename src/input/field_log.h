// A record of every field the model loader reads and every value it adjusts,
// kept only when asked for, so that users can be shown how their model file
// was read by the very code that reads it in a run.
#ifndef VORAN_INPUT_FIELD_LOG_H_
#define VORAN_INPUT_FIELD_LOG_H_

#include <cstdint>
#include <string>
#include <vector>

namespace voran {

enum class FieldKind { kNumber, kText, kAdjustment };

struct FieldRecord {
  FieldKind kind = FieldKind::kText;
  std::uint64_t begin = 0;  // byte offsets in the file; an adjustment has none
  std::uint64_t end = 0;
  std::string text;         // the stored bytes of the field
  long double value = 0;    // a number field as converted
  float stored = 0;         // ... and as stored (also an adjustment's result)
  std::string role;         // what it fills: "horizon", "volume(2)", "comment after horizon"
  // False for the field being read, or the value being adjusted, when the run
  // stopped: only its kind, its role and, for a field, `begin` = `end` = the
  // offset where the search for it started are known.
  bool complete = true;
};

using FieldLog = std::vector<FieldRecord>;

}  // namespace voran

#endif  // VORAN_INPUT_FIELD_LOG_H_
