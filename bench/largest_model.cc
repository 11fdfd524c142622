/*
 * Fixes the shared benchmark model at 8 partial states, hence 256 states.
 */
#include "largest_model.h"

#include "bench_model.h"

namespace voran {

std::unique_ptr<Model> preparedLargestModel() { return preparedBenchModel(8); }

}  // namespace voran
