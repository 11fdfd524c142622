// The feasible moves of every state: the state itself and the states that
// keep every partial state of it and enter at most one more, as the state
// table says.
#ifndef VORAN_ENGINE_SUCCESSORS_H_
#define VORAN_ENGINE_SUCCESSORS_H_

#include <cstdint>
#include <vector>

#include "engine/model.h"

namespace voran {

// A move from a state to one of its feasible successors.
struct Move {
  std::uint16_t successor;
  std::int8_t entered;  // the partial state entered, 0 when the move stays
};

// Successor lists of every state; moves of state s are
// moves[firstMove[s] .. firstMove[s + 1]). A whole N gives each state itself
// and one successor per partial state not entered; a state table with equal
// rows (a non-integral N) can give a state up to every state as successor.
struct SuccessorTable {
  std::vector<Move> moves;
  int firstMove[kMaxState + 2] = {};
  // The state table is the binary numbering of a whole N: row s holds the
  // bits of s - 1, partial state 1 the most significant, for all 2^N states.
  bool binaryNumbering = false;
};

// Reads the state table exactly as the feasibility test does: a successor
// keeps every partial state of s (no difference below 0) and enters at most
// one more (at most one difference of 1). The moves of each state are listed
// by ascending successor, the order of a scan over all states.
// REQUIRES: 1 <= states <= kMaxState, partials <= kMaxPartialState.
void buildSuccessors(const Model& model, int states, int partials, SuccessorTable& table);

// Drops every move that enters `partial` from the lists of states 1..states,
// keeping the order of the others. REQUIRES: partial >= 1.
void leaveOutPartialState(int partial, int states, SuccessorTable& table);

}  // namespace voran

#endif  // VORAN_ENGINE_SUCCESSORS_H_
