// One state row of the report for a model whose counts are whole numbers
// within the tables, its fields formatted one after another through a
// FieldCursor: straight into the report's buffer when the row fits it, into
// a scratch row otherwise, whose fields are then written one at a time. The
// fields and their statements are those of the row written field by field.
#ifndef VORAN_REPORT_STATE_ROW_H_
#define VORAN_REPORT_STATE_ROW_H_

#include <cstddef>
#include <cstdint>

#include "engine/model.h"
#include "report/format_number.h"
#include "runtime/channel.h"

namespace voran {

// The numeric fields of a state row.
inline constexpr FieldMask kStateField = parseFieldMask("####");
inline constexpr FieldMask kValueField = parseFieldMask("##########.");
inline constexpr FieldMask kDecisionField = parseFieldMask("###");
inline constexpr FieldMask kEntryViaField = parseFieldMask("#####");
inline constexpr FieldMask kBitField = parseFieldMask("##");

// The fields of the row of n partial states: i(t), E(PV), i(t+1), a gap,
// DEC and CVIA (or their blanks), a gap, n bits and the line end.
constexpr std::size_t stateRowFieldCount(int n) { return 8 + static_cast<std::size_t>(n); }

// The most bytes those fields take, every number in its longest form.
constexpr std::size_t stateRowLengthBound(int n) {
  const auto bound = [](const FieldMask& field) {
    return static_cast<std::size_t>(fieldLengthBound(field));
  };
  const std::size_t decision = bound(kDecisionField) + bound(kEntryViaField);
  return bound(kStateField) + bound(kValueField) + bound(kStateField) + 4 +
         (decision > 3 + 5 ? decision : 3 + 5) + 4 +
         static_cast<std::size_t>(n) * bound(kBitField) + 2;
}

inline constexpr std::size_t kStateRowMaxFields = stateRowFieldCount(kMaxPartialState);
inline constexpr std::size_t kStateRowMaxLength = stateRowLengthBound(kMaxPartialState);

// What the rows of a state share in every period, read from its stateBit
// row once: whether its bits are all 0 or 1, as the engine makes them, and
// then the partial states entered (bit i - 1 for partial state i) and the
// text of its n bit fields, " 0" or " 1" each.
struct StateBits {
  bool plain = false;
  std::uint32_t entered = 0;
  char fields[2 * kMaxPartialState] = {};
};

// REQUIRES: 0 <= s <= kMaxState; 0 <= n <= kMaxPartialState.
StateBits stateBitsOf(const Model& model, int s, int n);

// Copies state s's bits to bitRow, then writes the fields of its row in
// period t through `out`, each ended at the statement that writes it.
// `bits` and `nextBits` are the StateBits of s and of nextState(t, s).
// REQUIRES: 1 <= t < kMaxPeriodRow; 1 <= s <= kMaxState;
// 0 <= n <= kMaxPartialState; nextState(t, s) is one of 0..kMaxState; `out`
// has room for stateRowLengthBound(n) bytes and stateRowFieldCount(n) fields.
void formatStateRow(Model& model, int t, int s, int n, const StateBits& bits,
                    const StateBits& nextBits, FieldCursor& out);

// The rows of the states first..last in period t, one after another, with
// `states` the StateBits of every state nextState leads to, by number.
// REQUIRES: as for formatStateRow, for each row; `out` has room for
// last - first + 1 rows.
void formatStateRows(Model& model, int t, int first, int last, int n, const StateBits* states,
                     FieldCursor& out);

}  // namespace voran

#endif  // VORAN_REPORT_STATE_ROW_H_
