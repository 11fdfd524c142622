// Running one step of a run (or a few) in a test: with the run's arithmetic
// set up for it, and the stop it ends with, if any, returned instead of
// unwinding further.
#ifndef VORAN_TESTS_SUPPORT_RUN_STEP_H_
#define VORAN_TESTS_SUPPORT_RUN_STEP_H_

#include <ostream>

#include "runtime/arithmetic_mode.h"
#include "runtime/run_error.h"

namespace voran::testing {

struct Stopped {
  int number = 0;  // 0 when the step ran to its end
  int location = 0;

  bool operator==(const Stopped&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Stopped& stop) {
  return out << "{error " << stop.number << " at " << stop.location << "}";
}

template <typename Step>
Stopped runStep(Step&& step) {
  const ArithmeticScope arithmetic;
  try {
    step();
  } catch (const RunError& stop) {
    return Stopped{stop.number, stop.location};
  }
  return Stopped{};
}

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_RUN_STEP_H_
