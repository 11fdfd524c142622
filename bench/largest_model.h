// The largest model the tables hold (N = 8, T = 25), loaded and prepared up
// to the recursion, for the benchmarks of the recursion.
#ifndef VORAN_BENCH_LARGEST_MODEL_H_
#define VORAN_BENCH_LARGEST_MODEL_H_

#include <memory>

#include "engine/model.h"

namespace voran {

// REQUIRES: an ArithmeticScope.
std::unique_ptr<Model> preparedLargestModel();

}  // namespace voran

#endif  // VORAN_BENCH_LARGEST_MODEL_H_
