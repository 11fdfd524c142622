// The later periods by partial state (engine/bit_moves.h) in the wide
// vector forms of x86-64: the same moves, sums, roundings, comparisons and
// marks as the baseline form, W states at a time, each in a file of its own
// compiled for its instruction set alone (the rest of the build stays
// baseline), over the kernel of engine/bit_moves_kernel.h. bit_moves.cc
// picks one of them by runtime/vector_form.h.
#ifndef VORAN_ENGINE_BIT_MOVES_FORMS_H_
#define VORAN_ENGINE_BIT_MOVES_FORMS_H_

#include <cstdint>

#include "engine/bit_moves.h"

namespace voran {

#if defined(__x86_64__)
// valuePeriodByBits four states at a time (AVX2), and eight (AVX-512 F, VL,
// DQ and BW).
// REQUIRES: the processor runs the form; moves.partials >= 2 for the first,
// >= 3 for the second (at least one whole vector of states).
bool valuePeriodByBitsAvx2(const BitMoves& moves, double discount, const float* nextValues,
                           float* bestValues, float* bestStates, std::int32_t* again,
                           bool& anyAgain);
bool valuePeriodByBitsAvx512(const BitMoves& moves, double discount, const float* nextValues,
                             float* bestValues, float* bestStates, std::int32_t* again,
                             bool& anyAgain);
#endif

}  // namespace voran

#endif  // VORAN_ENGINE_BIT_MOVES_FORMS_H_
