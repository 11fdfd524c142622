#include "runtime/extended.h"

namespace voran::extended_detail {

// Out of line: the sums that land halfway between two floats, or below the
// float normals, are rare, and the general operations reproduce both
// roundings step by step (the product of two floats is exact in extended).
float productSumToFloatRare(float a, float b, float c) {
  return (Extended(a) * Extended(b) + Extended(c)).toFloat();
}

}  // namespace voran::extended_detail
