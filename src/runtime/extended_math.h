// The natural exponential and logarithm of the extended type, correctly
// rounded (to nearest, ties to even) so that they give the same bits on every
// processor and with every library.
#ifndef VORAN_RUNTIME_EXTENDED_MATH_H_
#define VORAN_RUNTIME_EXTENDED_MATH_H_

#include <cstdint>
#include <vector>

#include "runtime/extended.h"

namespace voran {

// e^x. Results below the extended normals are subnormal, or 0 below half the
// smallest subnormal; results beyond the range are +inf. e^NaN is a NaN,
// e^+inf = +inf, e^-inf = +0. The fault bands of the system's exponential
// are the caller's.
Extended expExtended(Extended x);

// ln x for x > 0; ln 1 = +0, ln +inf = +inf, ln 0 = -inf, and a NaN for a
// negative x or a NaN.
Extended logExtended(Extended x);

namespace extended_math_detail {
// One width of the evaluation alone (2, 4 or 8 words), for the tests of each:
// the correctly rounded result when that width decides it, else a NaN.
// REQUIRES: for exp, x finite with |x| <= 11357; for log, x positive and finite.
Extended expWithWords(int words, Extended x);
Extended logWithWords(int words, Extended x);

// The unrounded value of that width, (-1)^negative * words * 2^exponent with
// the least significant word first, and the bound on its error in units of
// its last bit that the rounding relies on.
struct Approximation {
  std::vector<std::uint64_t> words;
  int exponent;
  bool negative;
};
Approximation expApproximation(int words, Extended x);
Approximation logApproximation(int words, Extended x);
int errorBoundUnits();
}  // namespace extended_math_detail

}  // namespace voran

#endif  // VORAN_RUNTIME_EXTENDED_MATH_H_
