// The power operation, used to raise 2 to a model number (the state count and
// the bit weights of the state table).
#ifndef VORAN_RUNTIME_POWER_H_
#define VORAN_RUNTIME_POWER_H_

#include "runtime/number.h"

namespace voran {

// base^exponent in extended precision. An integral exponent of magnitude below
// 65536 goes by exact repeated squaring (reciprocal for a negative one); any
// other exponent by e^(exponent * ln|base|), with the exponential's faults.
// The caller rounds the result when it stores it.
Ext power(Ext base, Ext exponent, Stmt at);

}  // namespace voran

#endif  // VORAN_RUNTIME_POWER_H_
