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

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_RANDOM_PATH_H_
