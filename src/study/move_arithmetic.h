// The engine's arithmetic of one move (engine/move_arithmetic.h) as the
// study reads a solved model: the loops' counts within the tables, the
// partial states of a state, the move that enters a partial state. The
// statements themselves are the engine's, so a value computed from them is
// bit for bit the value the recursion computes.
#ifndef VORAN_STUDY_MOVE_ARITHMETIC_H_
#define VORAN_STUDY_MOVE_ARITHMETIC_H_

#include <cstdint>
#include <vector>

#include "engine/model.h"
#include "engine/move_arithmetic.h"

namespace voran {

// How many passes the recursion's loops over states (1..stateCount) and over
// partial states (1..N) make in the solved model.
int studiedStateCount(const Model& model);
int studiedPartialStateCount(const Model& model);

// Partial state i of state s (i = 1..N) as bit i: set when stateBit(s, i) is 1.
std::uint32_t stateMask(const Model& model, int s);

// The partial states entered in state s, in increasing order.
std::vector<int> enteredPartialStates(const Model& model, int s);

// The move from s to s2: the partial state it enters, 0 when it enters none,
// -1 when it is not a feasible move (it leaves a partial state or enters more
// than one).
int moveEntry(const Model& model, int s, int s2);

// The first state (in the recursion's ascending scan) that the move from s
// entering `partial` leads to; 0 when there is none.
int successorEntering(const Model& model, int s, int partial);

// The revenue of state s in one period, over the studied partial states.
float stateRevenue(const Model& model, int s);

}  // namespace voran

#endif  // VORAN_STUDY_MOVE_ARITHMETIC_H_
