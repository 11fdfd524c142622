// Random paths through a model's states, for the tests of the valuations
// along a path.
#ifndef VORAN_TESTS_SUPPORT_RANDOM_PATH_H_
#define VORAN_TESTS_SUPPORT_RANDOM_PATH_H_

#include <random>

#include "engine/model.h"
#include "study/plan.h"

namespace voran::testing {

// A path of t periods from state 1, entering at each period, at random and
// about half the time, one partial state the state has not entered yet.
StatePath randomPath(const Model& model, int t, std::mt19937& random);

// A path that enters the partial states `path` enters in its first `k`
// periods at the same periods but in an order shuffled at random, and then
// goes through the states of `path`: where both orders lead to the same
// state, the two paths end alike from period k + 1 on.
StatePath reorderedPrefix(const Model& model, const StatePath& path, int k, std::mt19937& random);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_RANDOM_PATH_H_
