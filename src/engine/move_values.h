// The value of every move of the later periods, the recursion's hot loop.
#ifndef VORAN_ENGINE_MOVE_VALUES_H_
#define VORAN_ENGINE_MOVE_VALUES_H_

#include "engine/successors.h"

namespace voran {

// The later periods' quick path. For each state s from `first` on, the value
// of each of its moves k (successors.moves[k], k from firstMove[s] to
// firstMove[s + 1]) is profit[k] * discount + nextValues[successor], summed in
// IEEE double: the product of two floats is exact there, and the sum rounded
// to single precision is exactly the value the move's store gives unless it
// is a halfway point between two floats, below the normal floats, zero, or
// past the largest float (the rule of runtime/single_rounding.h; a zero sum
// is exact too, but telling it apart costs a test per move, and it is rare).
// While every move of a state is such a sum, the state's best value (the
// first of the greatest, beating kNoMoveValue) and its successor are stored
// in bestValues[s] and bestStates[s]. Returns the first state with a move
// that is not such a sum, of which nothing is stored, or states + 1.
// Out of line, apart from the recursion's body, so that its few values stay
// in registers.
int valueStatesQuickly(const SuccessorTable& successors, int first, int states,
                       const double* profit, double discount, const float* nextValues,
                       float* bestValues, float* bestStates);

}  // namespace voran

#endif  // VORAN_ENGINE_MOVE_VALUES_H_
