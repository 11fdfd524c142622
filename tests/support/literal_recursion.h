// The backward recursion written straight from its rules, for checking the
// engine's fast one: every state against every state, each pair tested with
// an N-long loop, every cash flow recomputed in every period, every access
// through the checked tables. Deliberately simple and slow: the reference
// that engine/recursion.cc is checked against.
#ifndef VORAN_TESTS_SUPPORT_LITERAL_RECURSION_H_
#define VORAN_TESTS_SUPPORT_LITERAL_RECURSION_H_

#include "engine/model.h"

namespace voran::testing {

// `leftOut` (1..N) is a partial state never entered: a pair that enters it
// is skipped as an infeasible one is; 0 skips none. The statements of a
// move are the engine's own (engine/move_arithmetic.h); what this checks is
// which pairs are visited, in what order, and what is kept.
void literalRecursion(Model& model, int leftOut = 0);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_LITERAL_RECURSION_H_
