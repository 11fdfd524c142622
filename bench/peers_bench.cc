// The recursion's peers: the same backward induction written without the
// system's exactness rules, so that the engine's cost can be read as a ratio
// against what the machine can do (bench/recursion_peers.sh prints the
// ratios of one run).
//
// - BM_PeerPlainDouble: a plain backward induction in double precision, the
//   way a careful programmer writes it first: every state, every feasible
//   successor, the C library's exponential.
// - BM_PeerTightFloat / ...Double: the same moves in a tight kernel over
//   vectors of W states held in registers (GCC's vector types), staying
//   first and then the entries by partial state, with the tie rules of the
//   engine but none of its rounding rules: the limit of the moves alone.
//   One form per instruction set, each chosen only where the processor has
//   it; this file alone is compiled for them (a target attribute per form).
//
// None of these is checked to give the engine's bits; they give the same
// decisions on the benchmark's model, which is all a peer must do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_model.h"
#include "engine/model.h"
#include "engine/recursion.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/vector_form.h"

namespace {

// The model's data as plain arrays, states numbered from 0 as bit vectors
// (bit b is partial state N - b), as every peer takes them.
struct PeerModel {
  int n = 0;
  int periods = 0;
  int states = 0;
  double rate = 0;
  std::vector<double> revenue;            // revenue[s]
  std::vector<std::vector<double>> cost;  // cost[b][s], entering bit b from s
};

PeerModel peerModel(const voran::Model& model) {
  PeerModel peer;
  peer.n = static_cast<int>(model.parameters.partialStateCount);
  peer.periods = static_cast<int>(model.parameters.horizon);
  peer.states = 1 << peer.n;
  peer.rate = model.parameters.interestRate;
  peer.revenue.assign(peer.states, 0);
  peer.cost.assign(peer.n, std::vector<double>(peer.states, 0));
  for (int s = 0; s < peer.states; ++s) {
    for (int b = 0; b < peer.n; ++b) {
      const int i = peer.n - b;  // the partial state of bit b
      if ((s >> b) & 1) {
        peer.revenue[s] += double{model.parameters.revenuePerUnit} * model.volume.v[i];
      } else {
        peer.cost[b][s] = model.entryCost.v[s + 1][i];
      }
    }
  }
  return peer;
}

// Moves valued by one solve: every state stays, and every state enters each
// partial state it lacks.
double movesPerSolve(const PeerModel& peer) {
  return static_cast<double>(peer.periods) *
         (peer.states + static_cast<double>(peer.n) * peer.states / 2);
}

void BM_PeerPlainDouble(benchmark::State& state) {
  const PeerModel peer = peerModel(*voran::preparedBenchModel(8));
  std::vector<double> next(peer.states), current(peer.states);
  std::vector<int> choice(peer.states);
  for (auto _ : state) {
    std::fill(next.begin(), next.end(), 0.0);
    for (int t = peer.periods; t >= 1; --t) {
      const double discount = std::exp(-peer.rate * t);
      for (int s = 0; s < peer.states; ++s) {
        double best = peer.revenue[s] * discount + next[s];
        int bestState = s;
        for (int b = 0; b < peer.n; ++b) {
          if ((s >> b) & 1) continue;
          const double value = (peer.revenue[s] - peer.cost[b][s]) * discount + next[s | 1 << b];
          if (value > best) {
            best = value;
            bestState = s | 1 << b;
          }
        }
        current[s] = best;
        choice[s] = bestState;
      }
      std::swap(next, current);
    }
    benchmark::DoNotOptimize(next.data());
    benchmark::DoNotOptimize(choice.data());
  }
  state.counters["ns_per_move"] =
      benchmark::Counter(movesPerSolve(peer), benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_PeerPlainDouble)->Unit(benchmark::kMicrosecond);

// The tight kernel over vectors of W values of type F.
template <typename F, int W>
struct Lanes {
  typedef F Vector __attribute__((vector_size(sizeof(F) * W)));
  // An integer of F's width, for the masks and the lane numbers.
  using I = std::conditional_t<sizeof(F) == 4, std::int32_t, std::int64_t>;
  typedef I Mask __attribute__((vector_size(sizeof(F) * W)));
};

template <typename F, int W>
struct TightModel {
  int n = 0;
  int periods = 0;
  int states = 0;
  double rate = 0;
  std::vector<F> revenue;
  std::vector<std::vector<F>> profit;  // revenue[s] - cost[b][s]
};

template <typename F, int W>
TightModel<F, W> tightModel(const PeerModel& peer) {
  TightModel<F, W> tight;
  tight.n = peer.n;
  tight.periods = peer.periods;
  tight.states = peer.states;
  tight.rate = peer.rate;
  // At least one whole vector of states; the states beyond the model's are
  // never read back.
  const int padded = std::max(peer.states, W);
  tight.revenue.assign(padded, 0);
  tight.profit.assign(peer.n, std::vector<F>(padded, 0));
  for (int s = 0; s < peer.states; ++s) {
    tight.revenue[s] = static_cast<F>(peer.revenue[s]);
    for (int b = 0; b < peer.n; ++b) {
      tight.profit[b][s] = static_cast<F>(peer.revenue[s] - peer.cost[b][s]);
    }
  }
  return tight;
}

// One period: current[s] and choice[s] from next[], W states at a time.
template <typename F, int W>
__attribute__((always_inline)) inline void tightPeriod(const TightModel<F, W>& m, F discount,
                                                       const F* next, F* current,
                                                       typename Lanes<F, W>::I* choice,
                                                       int states) {
  using V = typename Lanes<F, W>::Vector;
  using M = typename Lanes<F, W>::Mask;
  using I = typename Lanes<F, W>::I;
  M lane;
  for (int k = 0; k < W; ++k) lane[k] = k;
  for (int s = 0; s < states; s += W) {
    V revenue, nextValue;
    std::memcpy(&revenue, &m.revenue[s], sizeof(V));
    std::memcpy(&nextValue, &next[s], sizeof(V));
    V best = revenue * discount + nextValue;
    M bestState = lane + static_cast<I>(s);
    for (int b = 0; b < m.n; ++b) {
      const I step = I{1} << b;
      V profit, successor;
      std::memcpy(&profit, &m.profit[b][s], sizeof(V));
      M clear;
      if (step < W) {
        // The successor lies in the same vector: a permutation of its lanes.
        successor = __builtin_shuffle(nextValue, lane | step);
        clear = (lane & step) == 0;
      } else {
        if (s & step) continue;  // every state of this vector holds bit b
        std::memcpy(&successor, &next[s + step], sizeof(V));
        clear = lane == lane;
      }
      const V value = profit * discount + successor;
      const M take = clear & (value > best);
      best = take ? value : best;
      bestState = take ? lane + static_cast<I>(s) + step : bestState;
    }
    std::memcpy(&current[s], &best, sizeof(V));
    std::memcpy(&choice[s], &bestState, sizeof(M));
  }
}

template <typename F, int W>
__attribute__((always_inline)) inline void tightSolve(
    const TightModel<F, W>& m, std::vector<F>& next, std::vector<F>& current,
    std::vector<typename Lanes<F, W>::I>& choice) {
  const int states = std::max(m.states, W);
  std::fill(next.begin(), next.end(), F{0});
  for (int t = m.periods; t >= 1; --t) {
    const F discount = static_cast<F>(std::exp(-m.rate * t));
    tightPeriod<F, W>(m, discount, next.data(), current.data(),
                      choice.data() + static_cast<std::size_t>(t - 1) * states, states);
    std::swap(next, current);
  }
}

// The solve of each form: F values, W lanes, compiled for one instruction set.
#define VORAN_TIGHT_FORM(name, F, W, isa)                                                          \
  __attribute__((target(isa), noinline)) void name(const TightModel<F, W>& m,                      \
                                                   std::vector<F>& next, std::vector<F>& current,  \
                                                   std::vector<typename Lanes<F, W>::I>& choice) { \
    tightSolve<F, W>(m, next, current, choice);                                                    \
  }
VORAN_TIGHT_FORM(tightFloatSse2, float, 4, "sse2")
VORAN_TIGHT_FORM(tightFloatAvx2, float, 8, "avx2")
VORAN_TIGHT_FORM(tightFloatAvx512, float, 16, "avx512f")
VORAN_TIGHT_FORM(tightDoubleAvx512, double, 8, "avx512f")
#undef VORAN_TIGHT_FORM

template <typename F, int W, auto solve>
void tightBenchmark(benchmark::State& state, bool supported) {
  if (!supported) {
    state.SkipWithError("this processor lacks the instruction set of this form");
    return;
  }
  const PeerModel peer = peerModel(*voran::preparedBenchModel(8));
  const TightModel<F, W> tight = tightModel<F, W>(peer);
  const int states = std::max(peer.states, W);
  std::vector<F> next(states), current(states);
  std::vector<typename Lanes<F, W>::I> choice(static_cast<std::size_t>(states) * peer.periods);
  for (auto _ : state) {
    solve(tight, next, current, choice);
    benchmark::DoNotOptimize(next.data());
    benchmark::DoNotOptimize(choice.data());
  }
  state.counters["ns_per_move"] =
      benchmark::Counter(movesPerSolve(peer), benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

void BM_PeerTightFloatSse2(benchmark::State& state) {
  tightBenchmark<float, 4, tightFloatSse2>(state, __builtin_cpu_supports("sse2"));
}
void BM_PeerTightFloatAvx2(benchmark::State& state) {
  tightBenchmark<float, 8, tightFloatAvx2>(state, __builtin_cpu_supports("avx2"));
}
void BM_PeerTightFloatAvx512(benchmark::State& state) {
  tightBenchmark<float, 16, tightFloatAvx512>(state, __builtin_cpu_supports("avx512f"));
}
void BM_PeerTightDoubleAvx512(benchmark::State& state) {
  tightBenchmark<double, 8, tightDoubleAvx512>(state, __builtin_cpu_supports("avx512f"));
}
BENCHMARK(BM_PeerTightFloatSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerTightFloatAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerTightFloatAvx512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerTightDoubleAvx512)->Unit(benchmark::kMicrosecond);

// The engine's own recursion for N = 1..8 at T = 25: its cost per move
// should stay flat as the number of states grows.
void BM_RecursionByPartialStates(benchmark::State& state) {
  const voran::ArithmeticScope arithmetic;
  const int n = static_cast<int>(state.range(0));
  auto model = voran::preparedBenchModel(n);
  const PeerModel peer = peerModel(*model);
  for (auto _ : state) {
    voran::runRecursion(*model);
    benchmark::DoNotOptimize(model->presentValue.v[1][1]);
  }
  state.counters["ns_per_move"] =
      benchmark::Counter(movesPerSolve(peer), benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecursionByPartialStates)->DenseRange(1, 8)->Unit(benchmark::kMicrosecond);

// The engine's recursion on the largest model in each vector form (0
// baseline, 1 AVX2, 2 AVX-512), where the processor has it.
void BM_RecursionInForm(benchmark::State& state) {
  const voran::VectorForm form = voran::kEveryVectorForm[state.range(0)];
  state.SetLabel(voran::vectorFormName(form));
  if (!voran::vectorFormSupported(form)) {
    state.SkipWithError("this processor lacks the instruction set of this form");
    return;
  }
  const voran::ArithmeticScope arithmetic;
  auto model = voran::preparedBenchModel(8);
  voran::RecursionOptions options;
  options.vectorForm = form;
  for (auto _ : state) {
    voran::runRecursion(*model, options);
    benchmark::DoNotOptimize(model->presentValue.v[1][1]);
  }
}
BENCHMARK(BM_RecursionInForm)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
