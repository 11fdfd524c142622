// The AVX-512 form of the later periods by partial state: 8 states at a
// time, compiled for avx512f,avx512vl,avx512dq,avx512bw alone.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/bit_moves.h"
#include "engine/bit_moves_forms.h"
#include "engine/model.h"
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

#include "engine/bit_moves_kernel.h"

namespace voran {

bool valuePeriodByBitsAvx512(const BitMoves& moves, double discount, const float* nextValues,
                             float* bestValues, float* bestStates, std::int32_t* again,
                             bool& anyAgain) {
  return valuePeriodWide<8>(moves, discount, nextValues, bestValues, bestStates, again, anyAgain);
}

}  // namespace voran

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // defined(__x86_64__)
