// What the solves of many models of one shape share on one thread: the
// successor lists of the state table, whether the table is the binary
// numbering, and the room of the tables each solve fills. A sweep, a map or
// a risk run hands one workspace to every solve a thread makes, so that
// what depends on the state table alone is made once, not at every point.
//
// A solve uses what the workspace holds only for the very state table it
// was made from (every bit compared) and makes it anew otherwise, so a
// workspace never changes a result; the tables a solve fills are cleared
// as a fresh solve's are.
#ifndef VORAN_ENGINE_SOLVE_WORKSPACE_H_
#define VORAN_ENGINE_SOLVE_WORKSPACE_H_

#include <vector>

#include "engine/bit_moves.h"
#include "engine/model.h"
#include "engine/successors.h"

namespace voran {

struct SolveWorkspace {
  // The state table of the last solve, rows 1..states and partial states
  // 1..partials, and its numbering test.
  bool known = false;
  int states = 0;
  int partials = 0;
  Table2<kMaxState, kMaxPartialState> stateBit;
  bool binaryNumbering = false;

  // The successor lists made from that table, leaving out partial state
  // `leftOut` (0: none).
  bool successorsMade = false;
  int leftOut = 0;
  SuccessorTable successors;

  // The room of the tables a solve fills.
  std::vector<float> moveProfit;
  std::vector<double> wideProfit;
  BitMoves bitMoves;
};

// Whether the workspace holds the numbering test of the model's state table
// with these counts; when it does not, it takes the table (its successor
// lists are then to be made anew) and its test.
// REQUIRES: 0 <= states <= kMaxState, partials <= kMaxPartialState.
bool holdsStateTable(SolveWorkspace& workspace, const Model& model, int states, int partials);

// isBinaryNumbering(model, states, partials), from the workspace when it
// holds the model's state table; without one, the test itself.
bool binaryNumberingOf(SolveWorkspace* workspace, const Model& model, int states, int partials);

}  // namespace voran

#endif  // VORAN_ENGINE_SOLVE_WORKSPACE_H_
