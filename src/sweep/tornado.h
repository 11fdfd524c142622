// A tornado: each number of a model set to a low and a high value, one at a
// time with the others as the file has them; the optimum at both ends and
// at the base, the swing between the ends, and the plan changes inside the
// range that a sweep of it finds.
#ifndef VORAN_SWEEP_TORNADO_H_
#define VORAN_SWEEP_TORNADO_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/field_log.h"
#include "sweep/probe.h"
#include "sweep/sweep.h"

namespace voran {

// How a number's range is given: +-P% of its value, or its two ends.
struct TornadoRange {
  std::string name;  // as voran-check names it
  FieldRole role;
  std::optional<double> low;  // both or neither
  std::optional<double> high;
};

struct TornadoRequest {
  std::string modelBytes;
  std::vector<TornadoRange> numbers;
  double percent = 10;
  int steps = 10;  // the sweep over each range: K + 1 points from low to high
  int jobs = 1;
  bool wide = false;  // a model beyond the run's tables, by the wide recursion
};

struct TornadoRow {
  std::string name;
  float low = 0;
  float base = 0;
  float high = 0;
  Probe lowProbe;
  Probe highProbe;
  SweepResult sweep;        // its switches are the plan changes inside the range
  bool swingKnown = false;  // both ends ran to their end
  double swing = 0;         // |E(PV) high - E(PV) low|
  std::string error;        // a number the run does not read
};

struct TornadoResult {
  Probe base;
  std::vector<TornadoRow> rows;  // by decreasing swing, then in the order asked
  std::string error;             // the model does not load
};

// Every number a tornado varies by default: interestRate, revenuePerUnit,
// entryCostPerUnit, and each volume(i), entryCost(1, i) and viaCost(j, i)
// a run of the file reads, in the order it reads them; with `wide`, those the
// wide loader reads.
std::vector<TornadoRange> numbersTheRunReads(std::string_view modelBytes, bool wide = false);

TornadoResult runTornado(const TornadoRequest& request);

}  // namespace voran

#endif  // VORAN_SWEEP_TORNADO_H_
