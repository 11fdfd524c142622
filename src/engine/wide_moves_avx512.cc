// The AVX-512 form of a block of a wide model's period: 8 states at
// a time, compiled for avx512f,avx512vl,avx512dq,avx512bw alone.
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/model.h"
#include "engine/wide_moves.h"
#include "engine/wide_moves_forms.h"
#include "engine/wide_recursion.h"
#include "runtime/single_rounding.h"

#if defined(__x86_64__)

// Everything from here to the end of the region, the kernel's templates and
// lambdas among it, is compiled for avx512f,avx512vl,avx512dq,avx512bw.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,avx512dq,avx512bw"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512dq,avx512bw")
#endif

#include "engine/wide_moves_kernel.h"

namespace voran {

bool valueWideBlockAvx512(const WideBlock& block, bool& anyAgain) {
  return valueWideBlockLanes<8>(block, anyAgain);
}

}  // namespace voran

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // defined(__x86_64__)
