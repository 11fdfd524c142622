#include "runtime/table.h"

namespace voran {

int roundedSubscript(Ext value, int upper, Stmt at) {
  // Nearly every subscript is a whole number already.
  if (value >= 0 && value <= upper) {
    const int whole = static_cast<int>(value);
    if (whole == value) return whole;
  }
  const Ext rounded = rint(value);  // ties to even
  // Not a number fails the 16-bit conversion like an out-of-range value.
  if (!(rounded >= -32768 && rounded <= 32767)) {
    // The failed conversion yields -32768, which is also below the table.
    recordFault(kErrorOverflow);
    raiseError(kErrorSubscriptOutOfRange, at);
  }
  const int index = static_cast<int>(rounded);
  if (index < 0 || index > upper) raiseError(kErrorSubscriptOutOfRange, at);
  return index;
}

}  // namespace voran
