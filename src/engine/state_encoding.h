// The state table: stateBit(s, i) is 1 when partial state i is entered in
// state s. Built column by column, from the last partial state to the first,
// by walking down all states and toggling the bit at a fixed period; for a
// whole N this makes s - 1 the binary number with partial state 1 as its most
// significant bit.
#ifndef VORAN_ENGINE_STATE_ENCODING_H_
#define VORAN_ENGINE_STATE_ENCODING_H_

#include "engine/model.h"

namespace voran {

struct SolveWorkspace;

// With a workspace that holds the binary numbering of the model's whole
// counts, the table is taken from it.
void buildStateBits(Model& model, const SolveWorkspace* workspace = nullptr);
// The walk itself with counted loops and checked tables, for every count;
// buildStateBits takes it for counts that are not whole numbers the tables
// hold, and gives the same table and the same stop for every model.
void buildStateBitsByCountedLoops(Model& model);

// Whether rows 1..states of the state table are the binary numbering that
// buildStateBits gives a whole N: states = 2^partials, and row s holds the
// bits of s - 1, partial state 1 the most significant (every bit exactly 0
// or 1).
bool isBinaryNumbering(const Model& model, int states, int partials);

}  // namespace voran

#endif  // VORAN_ENGINE_STATE_ENCODING_H_
