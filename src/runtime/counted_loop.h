// Counted loops of the system: a single-precision counter, a limit and a step
// taken once when the loop starts, the test before every pass (while counter
// <= limit for a positive step, >= limit for a negative one), and after each
// pass the step added and the sum stored in single precision. A loop whose
// start lies beyond its limit runs zero times; non-integral limits and
// counters behave as the rounded arithmetic makes them behave.
#ifndef VORAN_RUNTIME_COUNTED_LOOP_H_
#define VORAN_RUNTIME_COUNTED_LOOP_H_

#include "runtime/number.h"

namespace voran {

struct CountedLoop {
  float counter;
  float limit;
  float step;

  bool running() const { return step >= 0 ? counter <= limit : counter >= limit; }

  // Adds the step. A counter that has outgrown single precision no longer
  // changes when the step is added; that stops the run with an overflow (6)
  // instead of looping for ever.
  void advance(Stmt at) {
    const float next = storeSum(counter, step);
    checkFault(at);
    if (next == counter) [[unlikely]] {
      raiseError(kErrorOverflow, at);
    }
    counter = next;
  }
};

}  // namespace voran

#endif  // VORAN_RUNTIME_COUNTED_LOOP_H_
