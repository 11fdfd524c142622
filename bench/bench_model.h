// Models of N partial states and 25 periods, loaded and prepared up to the
// recursion, for the benchmarks that compare the recursion across sizes and
// with its peers. N = 8 is the largest model the tables hold.
#ifndef VORAN_BENCH_BENCH_MODEL_H_
#define VORAN_BENCH_BENCH_MODEL_H_

#include <memory>

#include "engine/model.h"

namespace voran {

// REQUIRES: 1 <= n <= 8, and an ArithmeticScope for the preparation.
std::unique_ptr<Model> preparedBenchModel(int n);

}  // namespace voran

#endif  // VORAN_BENCH_BENCH_MODEL_H_
