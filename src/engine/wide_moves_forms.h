// A block of a wide model's period (engine/wide_moves.h) in the wide vector
// forms of x86-64: the same moves, cash flows, sums, roundings, comparisons
// and marks as the baseline form, each in a file of its own compiled for its
// instruction set alone, over the kernel of engine/wide_moves_kernel.h.
// wide_moves.cc picks one of them by runtime/vector_form.h.
#ifndef VORAN_ENGINE_WIDE_MOVES_FORMS_H_
#define VORAN_ENGINE_WIDE_MOVES_FORMS_H_

#include "engine/wide_moves.h"

namespace voran {

#if defined(__x86_64__)
// valueWideBlock four states at a time (AVX2), and eight (AVX-512 F, VL, DQ
// and BW).
// REQUIRES: the processor runs the form; block.lowBits >= 2 for the first,
// >= 3 for the second (at least one whole vector of states).
bool valueWideBlockAvx2(const WideBlock& block, bool& anyAgain);
bool valueWideBlockAvx512(const WideBlock& block, bool& anyAgain);
#endif

}  // namespace voran

#endif  // VORAN_ENGINE_WIDE_MOVES_FORMS_H_
