/*
 * Varies one number of a model at a time and ranks the numbers by how far the optimum moves
 * between the two ends of their range. numbersTheRunReads gives a default list of numbers;
 * runTornado probes the unchanged model, then sweeps each requested number on a fresh template of
 * the same bytes, so no change carries over into the next row.
 */
#include "sweep/tornado.h"

#include <algorithm>
#include <cmath>

#include "driver/run.h"
#include "driver/wide_run.h"

namespace voran {

namespace {

bool varies(const FieldRole& role) {
  switch (role.filled) {
    case Filled::kInterestRate:
    case Filled::kRevenuePerUnit:
    case Filled::kEntryCostPerUnit:
    case Filled::kVolume:
    case Filled::kEntryCost:
    case Filled::kViaCost:
      // A listed kind still does not count when the role is marked as a comment.
      return !role.comment;
    default:
      return false;
  }
}

}  // namespace

std::vector<TornadoRange> numbersTheRunReads(std::string_view modelBytes, bool wide) {
  FieldLog fields;
  if (wide) {
    loadWideModelBytes(modelBytes, &fields);
  } else {
    fields =
        runModelBytes(modelBytes, InMemoryRunOptions{.recordFields = true, .writeResults = false})
            .fields;
  }
  std::vector<TornadoRange> numbers;
  for (const FieldRecord& record : fields) {
    if (!record.complete || record.kind != FieldKind::kNumber || !varies(record.role)) continue;
    // A number read more than once keeps its first place in the order. Its two ends stay empty,
    // which makes runTornado take the percentage range.
    const bool seen = std::any_of(numbers.begin(), numbers.end(),
                                  [&](const TornadoRange& r) { return r.role == record.role; });
    if (!seen) numbers.push_back(TornadoRange{roleName(record.role), record.role, {}, {}});
  }
  return numbers;
}

TornadoResult runTornado(const TornadoRequest& request) {
  TornadoResult result;
  {
    const TemplateResult none = makeTemplate(request.modelBytes, {}, request.wide);
    result.base = probeModel(none.model, {});
  }
  for (const TornadoRange& number : request.numbers) {
    TornadoRow row;
    row.name = number.name;
    const FieldRole roles[] = {number.role};
    TemplateResult found = makeTemplate(request.modelBytes, roles, request.wide);
    if (!found.error.empty()) {
      row.error = found.error;
      result.rows.push_back(std::move(row));
      continue;
    }
    // Read before found.model is moved into the sweep below.
    row.base = found.model.slots[0].stored;
    double low = 0;
    double high = 0;
    if (number.low) {
      low = *number.low;
      high = *number.high;
    } else {
      // With 10 percent, 200 gives 180 to 220, while -50 gives -45 and -55, which the swap puts in
      // rising order.
      low = row.base * (1 - request.percent / 100);
      high = row.base * (1 + request.percent / 100);
      if (low > high) std::swap(low, high);  // a negative number
    }
    if (!std::isfinite(storedValueOf(low)) || !std::isfinite(storedValueOf(high))) {
      // A file cannot hold such a number: its run would stop at the store.
      row.error = "the range of " + number.name + " reaches beyond single precision";
      result.rows.push_back(std::move(row));
      continue;
    }
    SweepRequest sweep;
    sweep.model = std::move(found.model);
    sweep.from = low;
    sweep.to = high;
    sweep.steps = request.steps;
    sweep.jobs = request.jobs;
    row.sweep = runSweep(sweep);
    // These refer into row.sweep, so they are used before the row is moved into the result.
    const SweepPoint& first = row.sweep.points.front();
    const SweepPoint& last = row.sweep.points.back();
    row.low = first.value;
    row.high = last.value;
    row.lowProbe = first.probe;
    row.highProbe = last.probe;
    row.swingKnown = first.probe.errorNumber == 0 && last.probe.errorNumber == 0;
    if (row.swingKnown) {
      // Widened first, so the difference is not rounded to a single.
      row.swing = std::fabs(static_cast<double>(last.probe.optimum) - first.probe.optimum);
    }
    result.rows.push_back(std::move(row));
  }
  // Rows without a swing (an end that stops, a number not read) go last.
  std::stable_sort(result.rows.begin(), result.rows.end(),
                   [](const TornadoRow& a, const TornadoRow& b) {
                     // Equal swings compare as equal, and the stable sort then keeps the order
                     // asked for.
                     if (a.swingKnown != b.swingKnown) return a.swingKnown;
                     return a.swing > b.swing;
                   });
  return result;
}

}  // namespace voran
