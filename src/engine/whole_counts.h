// Whole counts within the tables: when N and the state count are whole
// numbers the tables hold, every counter of the loops over partial states and
// states is a small whole number, exact in single precision, and every
// subscript lies within its table. Loops over such counts can count in
// integers and read the tables directly, doing exactly what the counted
// loops do; every other model takes the counted loops themselves.
#ifndef VORAN_ENGINE_WHOLE_COUNTS_H_
#define VORAN_ENGINE_WHOLE_COUNTS_H_

#include "engine/model.h"

namespace voran {

// True, with the value as an integer, for a whole number 0 <= value <=
// upper; tested before the conversion, which a value beyond int would make
// undefined.
inline bool wholeNumberUpTo(float value, int upper, int& whole) {
  if (!(value >= 0 && value <= static_cast<float>(upper))) return false;
  whole = static_cast<int>(value);
  return static_cast<float>(whole) == value;
}

// True, with the two counts as integers, for whole numbers 0 <= N <= 8 and
// 0 <= stateCount <= 256.
inline bool wholeCounts(const ModelParameters& p, int& states, int& partials) {
  return wholeNumberUpTo(p.partialStateCount, kMaxPartialState, partials) &&
         wholeNumberUpTo(p.stateCount, kMaxState, states);
}

}  // namespace voran

#endif  // VORAN_ENGINE_WHOLE_COUNTS_H_
