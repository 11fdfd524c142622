// The recursion as the engine computed it before the system had its own
// extended type: the same code, every expression in the x87 unit's long
// double and the discount by the C library's expl; the successor lists are
// the engine's own. Kept only to measure what
// the portable arithmetic costs: BM_RecursionX87 against BM_Recursion on the
// same model, in the same run. x86 only.
#include <benchmark/benchmark.h>

#include <cfloat>

#if LDBL_MANT_DIG == 64

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/entry_costs.h"
#include "engine/recursion.h"
#include "engine/state_encoding.h"
#include "engine/successors.h"
#include "largest_model.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/counted_loop.h"
#include "runtime/exponential.h"
#include "runtime/table.h"

namespace voran {
namespace {

using X87 = long double;

float storeX87(X87 value) {
  const float stored = static_cast<float>(value);
  if (std::isinf(stored)) [[unlikely]] {
    recordFault(kErrorOverflow);
  }
  return stored;
}

// The exponential's bands on |x|, then expl.
X87 naturalExpX87(X87 x) {
  const X87 magnitude = std::fabs(x);
  if (magnitude < 16384 * 0.693147180559945309417232121458176568L) return std::exp(x);
  recordFault(kErrorOverflow);
  return 0;
}

// How many passes a loop from 1 to `limit` in steps of 1 makes. Limits far
// beyond the tables only need to be told apart from those within them.
int passesFromOne(float limit) {
  if (!(limit >= 1)) return 0;
  return limit < 65536 ? static_cast<int>(std::floor(limit)) : 65536;
}

// Revenue of state s in one period, each partial sum rounded as stored.
float periodRevenue(const Model& model, int s, int partials) {
  const X87 revenuePerUnit = model.parameters.revenuePerUnit;
  float profit = 0;
  for (int i = 1; i <= partials; ++i) {
    profit = storeX87(static_cast<X87>(model.stateBit.v[s][i]) * revenuePerUnit *
                          static_cast<X87>(model.volume.v[i]) +
                      static_cast<X87>(profit));
    checkFault(Stmt::kRevenueSum);
  }
  return profit;
}

void x87Recursion(Model& model) {
  const ModelParameters& p = model.parameters;
  const int states = passesFromOne(p.stateCount);
  const int partials = passesFromOne(p.partialStateCount);
  // setBoundaryRow and the state table have already enforced these bounds.
  if (states > kMaxState) raiseError(kErrorSubscriptOutOfRange, Stmt::kBoundaryStore);
  if (states > 0 && partials > kMaxPartialState) {
    raiseError(kErrorSubscriptOutOfRange, Stmt::kMoveCount);
  }

  SuccessorTable successors;
  if (states > 0) buildSuccessors(model, states, partials, successors);
  // Cash flow of each move: revenue of the current state minus the cost of
  // the partial state entered. It does not depend on the period.
  std::vector<float> moveProfit(successors.moves.size());

  const X87 negativeRate = -static_cast<X87>(p.interestRate);
  bool firstPass = true;
  for (CountedLoop t{p.horizon, 1, -1}; t.running(); t.advance(Stmt::kPeriodLoop)) {
    if (states == 0 && !firstPass) {
      // No state to value, and |r t| only falls with t, so no later discount
      // can fault where the first did not: what is left is the counter.
      continue;
    }
    const float discount = storeX87(naturalExpX87(negativeRate * static_cast<X87>(t.counter)));
    checkFault(Stmt::kDiscount);
    if (states == 0) {
      firstPass = false;
      continue;
    }
    const int row = subscriptIndex(t.counter, kMaxPeriodRow, Stmt::kStoreBest);
    const int nextRow = subscriptIndex(t.counter + 1, kMaxPeriodRow, Stmt::kMoveValue);
    const X87 discountExt = discount;
    const float* nextValues = model.presentValue.v[nextRow];
    for (int s = 1; s <= states; ++s) {
      float bestValue = kNoMoveValue;
      int bestState = 0;
      const int end = successors.firstMove[s + 1];
      // Two loops rather than one with a test per move: the later periods are
      // the hot path and carry nothing of the first pass.
      if (firstPass) {
        const float revenue = periodRevenue(model, s, partials);
        for (int k = successors.firstMove[s]; k < end; ++k) {
          const Move move = successors.moves[k];
          float profit = revenue;
          if (move.entered != 0) {
            profit = storeX87(static_cast<X87>(revenue) -
                              static_cast<X87>(model.entryCost.v[s][move.entered]));
            checkFault(Stmt::kEntryCostSubtract);
          }
          moveProfit[k] = profit;
          const float moveValue = storeX87(static_cast<X87>(profit) * discountExt +
                                           static_cast<X87>(nextValues[move.successor]));
          checkFault(Stmt::kMoveValue);
          if (moveValue > bestValue) {
            bestValue = moveValue;
            bestState = move.successor;
          }
        }
      } else {
        for (int k = successors.firstMove[s]; k < end; ++k) {
          const int successor = successors.moves[k].successor;
          const float moveValue = storeX87(static_cast<X87>(moveProfit[k]) * discountExt +
                                           static_cast<X87>(nextValues[successor]));
          checkFault(Stmt::kMoveValue);
          if (moveValue > bestValue) {
            bestValue = moveValue;
            bestState = successor;
          }
        }
      }
      model.presentValue.v[row][s] = bestValue;
      model.nextState.v[row][s] = static_cast<float>(bestState);
    }
    firstPass = false;
  }
}

void BM_RecursionX87(benchmark::State& state) {
  const ArithmeticScope arithmetic;
  auto model = preparedLargestModel();
  auto portable = std::make_unique<Model>(*model);
  runRecursion(*portable);
  for (auto _ : state) {
    x87Recursion(*model);
    benchmark::DoNotOptimize(model->presentValue.v[1][1]);
  }
  // Both give the same tables, or the comparison means nothing.
  state.counters["sameTables"] =
      std::memcmp(&model->presentValue, &portable->presentValue, sizeof model->presentValue) == 0;
}
BENCHMARK(BM_RecursionX87)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace voran

#endif  // LDBL_MANT_DIG == 64
