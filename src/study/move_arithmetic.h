// The arithmetic of one move of the recursion, statement by statement, for
// the study's own recursions and its cash flows along a path: how many states
// and partial states the recursion's loops visit, which moves are feasible
// (read from the state table, as the recursion reads it), the revenue of a
// state with a store per partial state, the cash flow of a move, the period's
// discount and the stored value of a move. Each step stores where the
// recursion stores and checks for a pending fault where it does, so a value
// computed here is bit for bit the value the recursion computes.
#ifndef VORAN_STUDY_MOVE_ARITHMETIC_H_
#define VORAN_STUDY_MOVE_ARITHMETIC_H_

#include <cstdint>
#include <vector>

#include "engine/model.h"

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

// discount = e^(-r t), stored.
float periodDiscount(const Model& model, float period);

// The revenue of state s in one period, each partial sum stored.
float stateRevenue(const Model& model, int s);

// The cash flow of the move from s entering `entered` (0: none): the revenue
// less entryCost(s, entered), stored.
float moveProfit(const Model& model, int s, int entered, float revenue);

// profit x discount + the value of the successor in the next period, formed
// in extended precision and stored once.
float moveValue(float profit, float discount, float successorValue);

}  // namespace voran

#endif  // VORAN_STUDY_MOVE_ARITHMETIC_H_
