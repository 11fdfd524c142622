#include "report/state_row.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "report/small_field.h"

namespace voran {

StateBits stateBitsOf(const Model& model, int s, int n) {
  StateBits state;
  state.plain = true;
  for (int i = 1; i <= n; ++i) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(model.stateBit.v[s][i]);
    const bool entered = bits == std::bit_cast<std::uint32_t>(1.0f);
    state.plain = state.plain && (entered || bits == 0);
    state.entered |= (entered ? 1u : 0u) << (i - 1);
    state.fields[2 * i - 2] = ' ';
    state.fields[2 * i - 1] = entered ? '1' : '0';
  }
  return state;
}

namespace {

template <std::size_t N>
void text(FieldCursor& out, const char (&bytes)[N], Stmt at) {
  std::memcpy(out.next, bytes, N - 1);
  out.next += N - 1;
  out.endField(at);
}

// REQUIRES: as for formatStateRow.
[[gnu::always_inline]] inline void formatRow(Model& model, int t, int s, int n,
                                             const StateBits& bits, const StateBits& nextBits,
                                             FieldCursor& out) {
  for (int i = 1; i <= n; ++i) model.bitRow.v[i] = model.stateBit.v[s][i];
  out.next += formatWholeField(kStateField, static_cast<std::uint32_t>(s), out.next);
  out.endField(Stmt::kWriteStateAndValue);
  out.next += formatSmallField(kValueField, model.presentValue.v[t][s], out.next);
  out.endField(Stmt::kWriteStateAndValue);

  // DEC: the highest-numbered partial state entered in the next state and
  // not in s. Of two single-precision numbers, the extended difference is
  // above 0 exactly when the first is the greater: for bits of 0 and 1, when
  // the next state's is 1 and s's is 0.
  const float next = model.nextState.v[t][s];
  int decision = 0;
  if (bits.plain && nextBits.plain) [[likely]] {
    decision = std::bit_width(nextBits.entered & ~bits.entered);
  } else {
    const int nextRow = static_cast<int>(next);
    for (int i = 1; i <= n; ++i) {
      if (model.stateBit.v[nextRow][i] > model.stateBit.v[s][i]) decision = i;
    }
  }
  out.next += formatSmallField(kStateField, next, out.next);
  out.endField(Stmt::kWriteDecision);
  text(out, "    ", Stmt::kWriteDecision);
  if (decision > 0) {
    out.next += formatWholeField(kDecisionField, static_cast<std::uint32_t>(decision), out.next);
    out.endField(Stmt::kWriteDecision);
    out.next += formatSmallField(kEntryViaField, model.entryVia.v[s][decision], out.next);
    out.endField(Stmt::kWriteDecision);
  } else {
    text(out, "   ", Stmt::kWriteDecision);
    text(out, "     ", Stmt::kWriteDecision);
  }
  text(out, "    ", Stmt::kWriteDecision);
  if (bits.plain && n > 0) [[likely]] {
    // The bound of one bit field is more than 16 bytes: the row's bound
    // leaves room for all of them copied at once.
    static_assert(fieldLengthBound(kBitField) >= sizeof bits.fields);
    std::memcpy(out.next, bits.fields, sizeof bits.fields);
    for (int i = 1; i <= n; ++i) {
      out.next += 2;
      out.endField(Stmt::kWriteBits);
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      out.next += formatSmallField(kBitField, model.bitRow.v[i], out.next);
      out.endField(Stmt::kWriteBits);
    }
  }
  text(out, "\r\n", Stmt::kEndRow);
}

}  // namespace

void formatStateRow(Model& model, int t, int s, int n, const StateBits& bits,
                    const StateBits& nextBits, FieldCursor& cursor) {
  // A copy that the row's bytes cannot alias, so that it stays in registers.
  FieldCursor out = cursor;
  formatRow(model, t, s, n, bits, nextBits, out);
  cursor = out;
}

void formatStateRows(Model& model, int t, int first, int last, int n, const StateBits* states,
                     FieldCursor& cursor) {
  FieldCursor out = cursor;
  for (int s = first; s <= last; ++s) {
    const int next = static_cast<int>(model.nextState.v[t][s]);
    formatRow(model, t, s, n, states[s], states[next], out);
  }
  cursor = out;
}

}  // namespace voran
