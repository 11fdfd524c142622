// One block of a wide model's period (engine/wide_recursion.cc), valued in
// the run's vector forms: the states of the block W at a time (W = 4 or 8),
// every move of them in the order the move-by-move statements take it, each
// valued as on its own.
//
// A move's cash flow, the revenue less the entry cost, is the double
// difference of the two floats rounded to single precision, which is always
// the store's value short of an overflow (quickCashFlow in
// engine/move_arithmetic.h tells why).
//
// A move's value is the double sum of the cash flow times the discount and
// the successor's next value, rounded to single precision, and taken when
// strictly greater than the best so far, exactly as the engine's bit moves
// (engine/bit_moves.h) do: a state with a sum at a halfway point, zero or
// below the normal floats is marked to be valued again move by move. Nothing
// here raises a fault: a block whose cash flow or sum may overflow is
// reported, and the caller values it move by move from its first state, so
// that the first fault stops the solve at its statement.
#ifndef VORAN_ENGINE_WIDE_MOVES_H_
#define VORAN_ENGINE_WIDE_MOVES_H_

#include <cstdint>

#include "runtime/vector_form.h"

namespace voran {

// Past the last state a row of values holds this many more floats, so that
// the vectors' lanes of no move can read their successors without a test.
inline constexpr int kWideRowPadding = 8;

struct WideBlock {
  int partials = 0;
  int lowBits = 0;              // the block holds 2^lowBits states
  std::uint32_t base = 0;       // s - 1 of its first state, a multiple of 2^lowBits
  std::uint32_t enterable = 0;  // the bits of the partial states a move may enter
  double discount = 0;          // the period's, exactly
  // revenue[low]: the revenue of the block's state base + low.
  const float* revenue = nullptr;
  // The next period's values, the whole row by s - 1, with kWideRowPadding
  // more after it.
  const float* next = nullptr;
  // The entry blocks' costs (engine/wide_entry_costs.h): the current block's
  // highCost[i], and lowCostByPartial[(i << lowBits) + low].
  const float* highCost = nullptr;
  const float* lowCost = nullptr;
  // Out, by low: the best value, the decision (as wide_recursion.h writes
  // it) and a nonzero mark where the state is to be valued again.
  float* value = nullptr;
  std::uint8_t* decision = nullptr;
  std::uint8_t* again = nullptr;
};

// Values the block. Returns false when a cash flow or a sum may overflow
// (what the outputs then hold is of no use); otherwise no move of the block
// can fault, and anyAgain tells whether a state is marked.
// REQUIRES: lowBits >= 2; vectorFormSupported(form).
bool valueWideBlock(const WideBlock& block, bool& anyAgain, VectorForm form = activeVectorForm());

}  // namespace voran

#endif  // VORAN_ENGINE_WIDE_MOVES_H_
