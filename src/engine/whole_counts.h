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

// True, with the two counts as integers, for whole numbers 0 <= N <= 8 and
// 0 <= stateCount <= 256.
inline bool wholeCounts(const ModelParameters& p, int& states, int& partials) {
  const float n = p.partialStateCount;
  const float c = p.stateCount;
  if (!(n >= 0 && n <= kMaxPartialState && c >= 0 && c <= kMaxState)) return false;
  partials = static_cast<int>(n);
  states = static_cast<int>(c);
  return static_cast<float>(partials) == n && static_cast<float>(states) == c;
}

}  // namespace voran

#endif  // VORAN_ENGINE_WHOLE_COUNTS_H_
