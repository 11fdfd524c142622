// The later periods of a state table in the binary numbering, by partial
// state rather than by state.
//
// With a whole N the state table numbers the states in binary: row s holds
// the bits of s - 1, partial state 1 the most significant. The moves of
// state s are then s itself and s + 2^b for each bit b clear in s - 1 (the
// entry of partial state N - b), in ascending order of b, which is the
// ascending order of successors that every state's moves keep. Taken bit by
// bit over all states, the moves of one bit of 2 and more lie in runs of four
// and more consecutive states with consecutive successors, so four moves (in
// the wide forms of engine/bit_moves_forms.h, four or eight) are valued at
// once, each exactly as on its own: the same double sums, the same rounding
// to single precision, the same strict comparison in the same order.
#ifndef VORAN_ENGINE_BIT_MOVES_H_
#define VORAN_ENGINE_BIT_MOVES_H_

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/model.h"
#include "engine/successors.h"
#include "runtime/single_rounding.h"
#include "runtime/vector_form.h"

namespace voran {

struct BitMoves {
  // 0 when the table is not in the binary numbering, or N < 2: the moves are
  // then valued state by state.
  int partials = 0;
  int states = 0;
  // The profit of each move, in double: of staying, stay[s], and of entering
  // the partial state of bit b, enter[b][s] for s - 1 with bit b clear.
  // Indexed by state, 1 to states.
  std::vector<double> stay;
  std::vector<double> enter[kMaxPartialState];
  // The largest magnitude of a profit, as the bits of its double (so that
  // an infinite or NaN profit is larger than every finite one): set once
  // the profits are kept (collectBitMoves does).
  std::uint64_t largestProfitBits = 0;
  // The counts the room was zeroed for. The entries of no move are never
  // written, so they stay zero for every later solve of these counts.
  int zeroedStates = 0;
  int zeroedPartials = 0;
};

// Sorts the first period's move profits by bit, when `successors` lists the
// moves of the binary numbering.
void collectBitMoves(const SuccessorTable& successors, const std::vector<float>& moveProfit,
                     int states, int partials, BitMoves& moves);

// collectBitMoves in two steps, for a caller that computes the profits one
// move at a time: startBitMoves sizes `moves` with every profit 0 and
// returns true when `successors` lists the moves of the binary numbering and
// partials >= 2 (moves.partials is 0 otherwise); then keepBitMove keeps the
// profit of each move of state s, and the caller sets largestProfitBits
// (profitMagnitudeBits of each profit, the largest of them).
bool startBitMoves(const SuccessorTable& successors, int states, int partials, BitMoves& moves);
inline std::uint64_t profitMagnitudeBits(double profit) {
  return std::bit_cast<std::uint64_t>(profit) & ~kDoubleSignBit;
}
inline void keepBitMove(BitMoves& moves, int s, Move move, float profit) {
  if (move.entered == 0) {
    moves.stay[s] = profit;
  } else {
    moves.enter[moves.partials - move.entered][s] = profit;
  }
}

// Values every state of one later period, as the state-by-state path does,
// into bestValues[1..states] and bestStates[1..states], every move as the
// double sum of its product and the next value rounded to single precision.
// That is the value its store gives unless the sum is a halfway point
// between two floats, below the normal floats (zero among them) or near the
// largest float. A state with a sum of the first two kinds is marked in
// again[1..states] (nonzero), to be valued again move by move, and anyAgain
// tells whether there is one. Returns false
// when a sum of the last kind may overflow: the period is then valued state
// by state, so that a fault stops the run at its move; when it returns true,
// no move of the period can overflow.
// Every vector form gives the same results; `form` is the one to use, where
// it has at least a vector's worth of states (the baseline otherwise).
// REQUIRES: moves.partials >= 2; the arrays hold states + 1 elements;
// vectorFormSupported(form).
bool valuePeriodByBits(const BitMoves& moves, double discount, const float* nextValues,
                       float* bestValues, float* bestStates, std::int32_t* again, bool& anyAgain,
                       VectorForm form = activeVectorForm());

enum class BitSumKind { kOrdinary, kAgain, kMayOverflow };

// Whether a sum of a period, the double product of a profit and the
// discount plus a next value, may be of the kind kMayOverflow, from the
// largest magnitudes of the period's profits (the bits of a double) and
// next values (of a float). Rounding is monotone, so no sum's magnitude
// exceeds the same sum of the largest magnitudes; false only when that
// one's is below the threshold.
bool sumsMayOverflow(std::uint64_t largestProfitBits, double discount,
                     std::uint32_t largestNextBits);

// The largest magnitude of the profits of moves.stay and moves.enter, rows
// 1..states, as keepBitMove keeps it: for profits set by other means.
std::uint64_t largestProfitBitsOf(const BitMoves& moves);

// The same of every move's profit as a list of floats, taken as doubles (a
// float's order of magnitudes is its double's): what keepBitMove keeps of
// them, without the lists by bit. Four running maxima, so that no comparison
// waits for the one before it.
std::uint64_t largestProfitBitsOf(const std::vector<float>& profits);

// The rule valuePeriodByBits applies to each move's sum, on the two halves
// of the double: runtime/single_rounding.h's thresholds as the high half can
// test them.
BitSumKind bitSumKind(double sum);

}  // namespace voran

#endif  // VORAN_ENGINE_BIT_MOVES_H_
