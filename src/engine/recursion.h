// The backward recursion: for every period t = T..1 and every state s, the
// best attainable present value and the state for period t + 1 that attains
// it, comparing staying with entering one more partial state.
#ifndef VORAN_ENGINE_RECURSION_H_
#define VORAN_ENGINE_RECURSION_H_

#include "engine/model.h"
#include "engine/solve_workspace.h"
#include "runtime/vector_form.h"

namespace voran {

// presentValue(T + 1, s) = 0 for every state: nothing is earned after the
// horizon. Stops with 9 when T + 1 lies outside the table.
void setBoundaryRow(Model& model);

struct RecursionOptions {
  // A partial state (1..N) that is never entered: every move that enters it
  // is left out of every state's successors. 0 leaves nothing out, the run's
  // own recursion.
  int leftOutPartialState = 0;
  // The vector form of the periods valued by partial state: every form
  // gives the same results. REQUIRES: vectorFormSupported(vectorForm).
  VectorForm vectorForm = activeVectorForm();
  // Kept from the thread's last solve: the successor lists, when the state
  // table is the same, and the room of the solve's tables. Null: a solve of
  // its own.
  SolveWorkspace* workspace = nullptr;
};

// Fills presentValue and nextState for t = T down to 1.
//
// Only the feasible successors of a state are visited (the states that keep
// every partial state of s and enter at most one more, as the state table
// shows them), in ascending order, and the period-independent cash flows are
// computed once, during the first period's pass and in the same order as a
// full scan of all pairs would meet them, so that the results and the first
// fault are those of that scan. The scan itself, written straight from the
// rules, is the test tree's literal recursion (tests/support/
// literal_recursion.cc), which this one is checked against.
// REQUIRES: setBoundaryRow, buildStateBits and deriveEntryCosts have run.
void runRecursion(Model& model, const RecursionOptions& options = {});

}  // namespace voran

#endif  // VORAN_ENGINE_RECURSION_H_
