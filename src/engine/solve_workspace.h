// What the solves of many models of one shape share on one thread: the
// successor lists of the state table, whether the table is the binary
// numbering, and the room of the tables each solve fills. A sweep, a map or
// a risk run hands one workspace to every solve a thread makes, so that
// what depends on the state table alone is made once, not at every point.
//
// A solve uses what the workspace holds only for the very state table it
// was made from (every bit compared), and the entry costs only for the very
// costs they were derived from, and makes them anew otherwise, so a
// workspace never changes a result. The state table of a whole N and its
// entry costs are taken from the workspace rather than made again: points
// of a sweep over a rate or a revenue share them all.
#ifndef VORAN_ENGINE_SOLVE_WORKSPACE_H_
#define VORAN_ENGINE_SOLVE_WORKSPACE_H_

#include <cstdint>
#include <vector>

#include "engine/bit_moves.h"
#include "engine/model.h"
#include "engine/quick_discounts.h"
#include "engine/successors.h"

namespace voran {

// A copy of a model's table, kept by a workspace. Left as it is when the
// workspace is made: each copy is written before it is read (`known`,
// `costInputsKnown`, `entryCostsKept`), and a solve of one model alone never
// writes it, so its memory is never touched (at N = 8 the copies are 24 KB,
// six pages that a short run would otherwise clear for nothing).
template <int Upper1, int Upper2>
struct KeptTable {
  float v[Upper1 + 1][Upper2 + 1];
};

// The numbers the revenues of a state table are computed from:
// revenuePerUnit and volume(1..N), every bit.
struct RevenueNumbers {
  std::uint32_t revenuePerUnitBits = 0;
  std::uint32_t volumeBits[kMaxPartialState + 1] = {};
};

// The revenue of every state of a workspace's state table, from its last
// solve whose revenues ended without a fault, and the numbers they were
// computed from. They go with the table: a sweep over the interest rate or a
// cost computes them once.
struct KeptRevenues {
  bool kept = false;
  RevenueNumbers numbers;
  float of[kMaxState + 1];
};

// What the first period's cash flows of a workspace's last solve (its
// moveProfit, and bitMoves by bit) were computed from, when they ended
// without a fault: the held state table with `leftOut` left out, the
// revenue numbers and entry costs equal to the workspace's kept rows of
// `entryCostsGeneration`. A sweep over the interest rate computes them once.
struct KeptCashFlows {
  bool kept = false;
  int leftOut = 0;
  int bitPartials = 0;  // bitMoves.partials as they were made
  RevenueNumbers revenueNumbers;
  std::uint64_t entryCostsGeneration = 0;
};

struct SolveWorkspace {
  // Whether the workspace keeps the model's tables for the next solve: true
  // for a workspace that serves many solves, false for a solve's own.
  bool keepsModelTables = true;

  // The state table of the last solve, rows 1..states and partial states
  // 1..partials, and its numbering test.
  bool known = false;
  int states = 0;
  int partials = 0;
  KeptTable<kMaxState, kMaxPartialState> stateBit;
  bool binaryNumbering = false;

  // The entry costs and vias derived from that table when it is the binary
  // numbering, and what they were derived from: row 1 of entryCost and
  // entryVia (the base costs, and vias of 0) and viaCost, every bit. What
  // they were derived from is known (`costInputsKnown`) from the first
  // derivation; the rows are kept (`entryCostsKept`) once a derivation had
  // the same inputs as the one before.
  bool costInputsKnown = false;
  bool entryCostsKept = false;
  // Counts the rows kept: rows kept again, even the same, count anew.
  std::uint64_t entryCostsGeneration = 0;
  float baseCost[kMaxPartialState + 1] = {};
  float baseVia[kMaxPartialState + 1] = {};
  KeptTable<kMaxPartialState, kMaxPartialState> viaCost;
  KeptTable<kMaxState, kMaxPartialState> entryCost;
  KeptTable<kMaxState, kMaxPartialState> entryVia;

  // The successor lists made from that table, leaving out partial state
  // `leftOut` (0: none).
  bool successorsMade = false;
  int leftOut = 0;
  SuccessorTable successors;

  // The revenues of that table's states.
  KeptRevenues revenues;

  // The quick discounts of the last solve's rate and horizon.
  QuickDiscounts discounts;

  // The room of the tables a solve fills.
  std::vector<float> moveProfit;
  std::vector<double> wideProfit;
  BitMoves bitMoves;
  // What moveProfit and bitMoves hold, when they hold a solve's cash flows.
  KeptCashFlows cashFlows;
};

// Whether the workspace holds the numbering test of the model's state table
// with these counts; when it does not, it takes the table (its successor
// lists are then to be made anew) and its test. A workspace that keeps no
// tables holds none: false, and its successor lists are to be made.
// REQUIRES: 0 <= states <= kMaxState, partials <= kMaxPartialState.
bool holdsStateTable(SolveWorkspace& workspace, const Model& model, int states, int partials);

// isBinaryNumbering(model, states, partials), from the workspace when it
// holds the model's state table; without one, the test itself.
bool binaryNumberingOf(SolveWorkspace* workspace, const Model& model, int states, int partials);

// The kept revenues of the model's states, or null when the workspace keeps
// none of these numbers. REQUIRES: holdsStateTable(workspace, model, states,
// partials) was true in this solve.
const float* keptRevenuesOf(const SolveWorkspace& workspace, const Model& model, int partials);

// Keeps revenues[1..states] of the model's states, when the workspace keeps
// the model's tables. REQUIRES: holdsStateTable(workspace, model, states,
// partials) was called in this solve, and the revenues raised no fault.
void keepRevenues(SolveWorkspace& workspace, const Model& model, int states, int partials,
                  const float* revenues);

// Whether the workspace's moveProfit and bitMoves hold the first period's
// cash flows of this model with `leftOut` left out (cashFlows): the same
// revenue numbers, and entry costs rows 1..states equal, every bit, to the
// workspace's kept rows of the generation they were computed from. Then
// bitMoves.partials is set as those cash flows had it. REQUIRES:
// holdsStateTable(workspace, model, states, partials) was true in this solve.
bool takeKeptCashFlows(SolveWorkspace& workspace, const Model& model, int states, int partials,
                       int leftOut);

// Records that moveProfit and bitMoves hold this model's cash flows, ended
// without a fault, when the model's entry costs rows 1..states are the
// workspace's kept rows, every bit (nothing is kept otherwise). REQUIRES:
// holdsStateTable(workspace, model, states, partials) was called in this
// solve.
void keepCashFlows(SolveWorkspace& workspace, const Model& model, int states, int partials,
                   int leftOut);

// Rows 1..states of the state table from the workspace, when it holds the
// binary numbering of these counts (what buildStateBits makes of a whole N);
// false, with nothing written, otherwise.
bool takeBinaryStateTable(const SolveWorkspace& workspace, Model& model, int states, int partials);

}  // namespace voran

#endif  // VORAN_ENGINE_SOLVE_WORKSPACE_H_
