// The backward recursion written straight from its rules, for checking the
// engine's fast one: every state against every state, each pair tested with
// an N-long loop, every cash flow recomputed in every period, every access
// through the checked tables. Deliberately simple and slow.
#ifndef VORAN_TESTS_SUPPORT_LITERAL_RECURSION_H_
#define VORAN_TESTS_SUPPORT_LITERAL_RECURSION_H_

#include "engine/model.h"

namespace voran::testing {

void literalRecursion(Model& model);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_LITERAL_RECURSION_H_
