/*
 * Turns one summarised risk run into a text report, CSV records or a JSON document, and the run's
 * raw samples into a table with one row per sample. The three report renderers walk the same
 * heading, request and summary, and share small helpers that each format a distribution, an error
 * tally or a frequency table. The text report rounds means, deviations and shares for reading,
 * while the CSV keeps their full double precision. Correlations and the robust choice are held as
 * indices, so the vectors they index must keep their order between the analysis and these calls.
 * No state is kept: each renderer builds its string and returns it.
 */
#include "sweep/risk_output.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "check/data_json.h"
#include "check/data_number.h"
#include "check/shown_text.h"
#include "runtime/error_numbers.h"
#include "study/csv.h"

namespace voran {

namespace {

using json = DataJson;

// 2: schedules in the notation --schedule reads, as sweeps write them.
// 3: numbers as JSON numbers, as sweeps and maps write them.
constexpr int kFormatVersion = 3;

// These two words are part of the output formats: the text, CSV and JSON reports all take them
// from here, so a change shows in all three at once. Any value other than kPlain is written as
// latin-hypercube.
std::string samplingName(Sampling sampling) {
  return sampling == Sampling::kPlain ? "plain" : "latin-hypercube";
}

// Keeps trailing zeros so that columns line up: 0.25 with 4 decimals gives "0.2500". The result is
// cut at 63 characters, far more than the shares between 0 and 1 it is used for need.
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Right-aligns by inserting spaces in front: "123" at width 8 gets five of them. A text already as
// wide or wider is returned whole, so a long count pushes its row out of line but loses no digits.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The map is ordered by error number, so the list comes out in ascending order whatever order the
// samples failed in. Counts of 3 for error 7 and 1 for error 9 give two entries parted by a comma,
// and an empty map gives an empty text.
std::string errorsText(const std::map<int, std::size_t>& errors) {
  std::string text;
  for (const auto& [number, count] : errors) {
    if (!text.empty()) text += ", ";
    text += "error " + std::to_string(number) + " (" + std::string(errorText(number)) +
            "): " + std::to_string(count);
  }
  return text;
}

// The count is tested first because the other figures mean nothing without values. The caller
// passes the indent, since the same lines stand two spaces deep for the optimum and six deep under
// a plan.
std::string distributionLines(const std::string& indent, const Distribution1D& d) {
  if (d.count == 0) return indent + "no values\n";
  std::string text = indent + "mean " + readable(d.mean) + " (standard error " +
                     readable(d.standardError) + "), standard deviation " +
                     readable(d.standardDeviation) + "\n";
  text += indent + "percentiles";
  for (std::size_t k = 0; k < kPercentiles.size(); ++k) {
    text += (k == 0 ? " " : ", ") + std::to_string(kPercentiles[k]) + "% " +
            singleText(d.percentiles[k]);
  }
  text += "\n" + indent + "minimum " + singleText(d.minimum) + ", maximum " +
          singleText(d.maximum) + "\n";
  return text;
}

// The widths here are tied to the heading: the share ends in column 8 and the sample count in
// column 36 in both. Changing a number of decimals or a separator means changing the heading as
// well.
std::string frequencyLines(const std::vector<Frequency>& rows) {
  std::string text = "   share  95% interval       samples\n";
  for (const Frequency& f : rows) {
    // An empty `what` stands for a schedule or decision with no entries. Only the text report puts
    // words in its place; the CSV and JSON outputs write the empty string itself.
    text += "  " + fixed(f.share, 4) + "  [" + fixed(f.low, 4) + ", " + fixed(f.high, 4) + "]  " +
            padded(std::to_string(f.count), 8) + "  " +
            (f.what.empty() ? "entering nothing" : f.what) + "\n";
  }
  return text;
}

// With no values the object holds the count alone, so a reader must look at "count" before asking
// for "mean" or the percentiles. The text and CSV forms stop at the same point.
json distributionJson(const Distribution1D& d) {
  json out{{"count", d.count}};
  if (d.count == 0) return out;
  out["mean"] = jsonDouble(d.mean);
  out["standardError"] = jsonDouble(d.standardError);
  out["standardDeviation"] = jsonDouble(d.standardDeviation);
  json percentiles = json::object();
  // JSON keys are strings, so each percentile's number is turned into text. The k-th entry of
  // d.percentiles belongs to the k-th of kPercentiles, a pairing the text and CSV forms rely on
  // too.
  for (std::size_t k = 0; k < kPercentiles.size(); ++k) {
    percentiles[std::to_string(kPercentiles[k])] = jsonSingle(d.percentiles[k]);
  }
  out["percentiles"] = percentiles;
  out["minimum"] = jsonSingle(d.minimum);
  out["maximum"] = jsonSingle(d.maximum);
  return out;
}

json errorsJson(const std::map<int, std::size_t>& errors) {
  // Made an array explicitly, because a default JSON value is null: a run without errors must give
  // an empty list, not null.
  json out = json::array();
  for (const auto& [number, count] : errors) {
    out.push_back(
        json{{"number", number}, {"text", std::string(errorText(number))}, {"count", count}});
  }
  return out;
}

// The caller names the key for `what`, since one table lists schedules and the other decisions.
// The remaining keys are the same in both.
json frequenciesJson(const std::vector<Frequency>& rows, const char* key) {
  json out = json::array();
  for (const Frequency& f : rows) {
    out.push_back(json{{key, f.what},
                       {"count", f.count},
                       {"share", jsonDouble(f.share)},
                       {"low95", jsonDouble(f.low)},
                       {"high95", jsonDouble(f.high)}});
  }
  return out;
}

// Appends to `out` instead of returning, so that the records fall in place among those of
// renderRiskCsv. Section and item are repeated in each record, which lets a reader filter the file
// without tracking where it is.
void distributionCsv(std::string& out, const std::string& section, const std::string& item,
                     const Distribution1D& d) {
  const auto row = [&](const std::string& statistic, const std::string& value) {
    out += csvRecord({section, item, statistic, value});
  };
  row("count", std::to_string(d.count));
  if (d.count == 0) return;
  row("mean", doubleText(d.mean));
  row("standardError", doubleText(d.standardError));
  row("standardDeviation", doubleText(d.standardDeviation));
  for (std::size_t k = 0; k < kPercentiles.size(); ++k) {
    // Appended, not a literal on the left of +: GCC 12 at -O3 takes that for
    // an overlapping copy.
    std::string name = "p";
    // The prefix keeps the statistic from being a bare number: an entry of 50 becomes "p50".
    name += std::to_string(kPercentiles[k]);
    row(name, singleText(d.percentiles[k]));
  }
  row("minimum", singleText(d.minimum));
  row("maximum", singleText(d.maximum));
}

}  // namespace

// Means and deviations in the text report pass through here, and the rounding cannot be undone:
// 1234567.891234 becomes "1234567.89". Use doubleText where the figure is to be read back.
std::string readable(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// An infinity or NaN takes the second branch, so dataNumberText is given finite values only.
std::string singleText(float value) {
  return std::isfinite(value) ? dataNumberText(value) : storedNumberText(value);
}

std::string doubleText(double value) {
  char text[40];
  // std::to_chars without a precision picks the shortest round-trip form, which is at most 24
  // characters for a double, so the buffer cannot run out. It writes no terminating zero, hence
  // the string is built from the end pointer.
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// The summary gives the samples actually counted, the heading what was asked for; the two can
// differ when a target standard error ends the run early. Every section is written even when
// empty, except the notes that depend on a target, on errors or on reruns.
std::string renderRiskText(const RiskHeading& heading, const RiskRequest& request,
                           const RiskSummary& summary) {
  std::string text = "Risk of " + heading.model + ": " + std::to_string(summary.samples) +
                     " samples (" + samplingName(heading.sampling) + "), seed " +
                     std::to_string(heading.seed);
  // Zero means that no target was set, and then neither wording appears. The CSV and JSON reports
  // leave out their two target entries under the same test.
  if (heading.targetSe > 0) {
    text += heading.stoppedAtTarget
                ? ", stopped at standard error below " + doubleText(heading.targetSe)
                : ", standard error " + doubleText(heading.targetSe) + " not reached in " +
                      std::to_string(heading.samplesAsked);
  }
  text += "\n\nUncertain numbers:\n";
  for (const UncertainNumber& number : request.numbers) {
    text += "  " + number.name + "  " + distributionText(number.distribution) + "\n";
  }
  for (const RankCorrelation& c : request.correlations) {
    // A correlation names its pair by position in request.numbers, so that vector must still be in
    // the order in which the correlations were read.
    text += "  rank correlation of " + request.numbers[c.first].name + " and " +
            request.numbers[c.second].name + ": " + doubleText(c.rho) + "\n";
  }
  text += "\nRuns: " + std::to_string(summary.ran) + " ended normally";
  if (!summary.errors.empty()) {
    // The stopped samples are what is left after the normal ones: 1000 samples with 990 ended
    // normally gives 10. The subtraction is unsigned, so `ran` must not exceed `samples`.
    text += ", " + std::to_string(summary.samples - summary.ran) +
            " stopped: " + errorsText(summary.errors);
    if (summary.storeErrors > 0) {
      text += " (" + std::to_string(summary.storeErrors) +
              " of them with a drawn number beyond single precision)";
    }
  }
  if (heading.rerunSamples > 0) {
    text += "; " + std::to_string(heading.rerunSamples) +
            " run a second time to value plans first found after the first " +
            std::to_string(kPilotSamples);
  }
  text += "\n\nOptimal E(PV):\n" + distributionLines("  ", summary.optimum);
  text += "\nOptimal plans:\n" + frequencyLines(summary.plans);
  text += "\nFirst-period decisions:\n" + frequencyLines(summary.firstMoves);
  text +=
      "\nPlans committed to (regret: the optimum less the plan's value; its mean is the\n"
      "expected value of perfect information):\n";
  for (std::size_t p = 0; p < summary.committed.size(); ++p) {
    const PlanSummary& plan = summary.committed[p];
    // A label that planLabel would derive from the schedule already tells the schedule. Other
    // labels, such as "base plan", get it added in parentheses, so that the reader can see what
    // the plan does.
    const bool named = plan.plan->label == planLabel(plan.plan->schedule);
    const std::string& schedule = plan.plan->schedule;
    text += "  " + plan.plan->label +
            (named ? "" : " (" + (schedule.empty() ? "entering nothing" : schedule) + ")") +
            ", optimal in " + std::to_string(plan.optimalIn) + " samples";
    // The robust choice is an index into summary.committed, negative when there is none. Comparing
    // as int keeps a negative value from turning into a large unsigned one, so that no plan
    // matches it.
    if (static_cast<int>(p) == summary.robust) text += ", the robust choice";
    text += "\n";
    if (!plan.errors.empty()) text += "    valuation stopped: " + errorsText(plan.errors) + "\n";
    text += "    value:\n" + distributionLines("      ", plan.value);
    text += "    regret (its mean: the expected value of perfect information):\n" +
            distributionLines("      ", plan.regret);
  }
  text += "\nRobust choice: ";
  // This test has to come before the indexing below: a negative index would be converted to a huge
  // unsigned one.
  if (summary.robust < 0) {
    text += "none (no plan is valued in every sample)\n";
  } else {
    const PlanSummary& robust = summary.committed[summary.robust];
    text += robust.plan->schedule + ", mean value " + readable(robust.value.mean) +
            ", the highest among the " + std::to_string(heading.candidatePlansFound) +
            " plans optimal in some sample";
    // The count above is of all candidates found, but no more than kMaxCandidatePlans of them are
    // valued, so the claim of the highest mean is narrowed here.
    if (heading.candidatePlansFound > kMaxCandidatePlans) {
      text += " (of them, those optimal most often are valued)";
    }
    text += "\n";
  }
  return text;
}

// Every record has the same four fields, with an empty item where a figure belongs to the whole
// run. The "run" records do not stand together (some follow the errors, and candidatePlans comes
// last), so a reader should match on section and statistic, not on position.
std::string renderRiskCsv(const RiskHeading& heading, const RiskRequest& request,
                          const RiskSummary& summary) {
  std::string out = csvRecord({"section", "item", "statistic", "value"});
  const auto row = [&](const std::string& section, const std::string& item,
                       const std::string& statistic, const std::string& value) {
    out += csvRecord({section, item, statistic, value});
  };
  row("run", "", "model", heading.model);
  row("run", "", "seed", std::to_string(heading.seed));
  row("run", "", "sampling", samplingName(heading.sampling));
  row("run", "", "samples", std::to_string(summary.samples));
  row("run", "", "ran", std::to_string(summary.ran));
  if (heading.targetSe > 0) {
    row("run", "", "targetSe", doubleText(heading.targetSe));
    row("run", "", "stoppedAtTarget", heading.stoppedAtTarget ? "true" : "false");
  }
  for (const UncertainNumber& number : request.numbers) {
    row("uncertain", number.name, "distribution", distributionText(number.distribution));
  }
  for (const RankCorrelation& c : request.correlations) {
    // The two names share the item field, parted by a space, to keep the record at four fields.
    row("correlation", request.numbers[c.first].name + " " + request.numbers[c.second].name, "rho",
        doubleText(c.rho));
  }
  for (const auto& [number, count] : summary.errors) {
    row("errors", std::to_string(number), std::string(errorText(number)), std::to_string(count));
  }
  row("run", "", "storeErrors", std::to_string(summary.storeErrors));
  row("run", "", "rerunSamples", std::to_string(heading.rerunSamples));
  distributionCsv(out, "optimum", "", summary.optimum);
  // Both tables have the same shape, so one loop writes them, and the address of the table tells
  // which section name to use. Iterating over pointers also avoids copying the vectors.
  for (const auto* rows : {&summary.plans, &summary.firstMoves}) {
    const std::string section = rows == &summary.plans ? "optimalPlan" : "firstDecision";
    for (const Frequency& f : *rows) {
      row(section, f.what, "count", std::to_string(f.count));
      row(section, f.what, "share", doubleText(f.share));
      row(section, f.what, "low95", doubleText(f.low));
      row(section, f.what, "high95", doubleText(f.high));
    }
  }
  for (std::size_t p = 0; p < summary.committed.size(); ++p) {
    const PlanSummary& plan = summary.committed[p];
    row("plan", plan.plan->label, "schedule", plan.plan->schedule);
    row("plan", plan.plan->label, "optimalIn", std::to_string(plan.optimalIn));
    row("plan", plan.plan->label, "robust",
        static_cast<int>(p) == summary.robust ? "true" : "false");
    for (const auto& [number, count] : plan.errors) {
      // The error number goes into the statistic's name, so a plan that failed with two different
      // errors gets two distinct records, for example error7 and error9.
      row("plan", plan.plan->label, "error" + std::to_string(number), std::to_string(count));
    }
    distributionCsv(out, "planValue", plan.plan->label, plan.value);
    distributionCsv(out, "planRegret", plan.plan->label, plan.regret);
  }
  row("run", "", "candidatePlans", std::to_string(heading.candidatePlansFound));
  return out;
}

// The parts are built first and put together at the end, because some hold optional keys or lists
// of varying length. A change to the keys or to how numbers are written concerns every reader of
// the document, which is what kFormatVersion tells them.
std::string renderRiskJson(const RiskHeading& heading, const RiskRequest& request,
                           const RiskSummary& summary) {
  json run{{"model", heading.model},
           {"seed", heading.seed},
           {"sampling", samplingName(heading.sampling)},
           {"samples", summary.samples},
           {"ran", summary.ran}};
  if (heading.targetSe > 0) {
    run["targetSe"] = jsonDouble(heading.targetSe);
    run["stoppedAtTarget"] = heading.stoppedAtTarget;
  }
  run["errors"] = errorsJson(summary.errors);
  run["storeErrors"] = summary.storeErrors;
  run["candidatePlans"] = heading.candidatePlansFound;
  run["rerunSamples"] = heading.rerunSamples;
  // An explicit array, as for the correlations and plans below, so that an empty list is written
  // as a list and not as null.
  json numbers = json::array();
  for (const UncertainNumber& number : request.numbers) {
    numbers.push_back(
        json{{"name", number.name}, {"distribution", distributionText(number.distribution)}});
  }
  json correlations = json::array();
  for (const RankCorrelation& c : request.correlations) {
    correlations.push_back(json{{"first", request.numbers[c.first].name},
                                {"second", request.numbers[c.second].name},
                                {"rho", jsonDouble(c.rho)}});
  }
  json plans = json::array();
  for (std::size_t p = 0; p < summary.committed.size(); ++p) {
    const PlanSummary& plan = summary.committed[p];
    plans.push_back(json{{"label", plan.plan->label},
                         {"schedule", plan.plan->schedule},
                         {"optimalIn", plan.optimalIn},
                         {"robust", static_cast<int>(p) == summary.robust},
                         {"errors", errorsJson(plan.errors)},
                         {"value", distributionJson(plan.value)},
                         {"regret", distributionJson(plan.regret)}});
  }
  // "robust" holds the chosen plan's schedule, or null when there is none. An empty schedule is a
  // valid choice, so a reader must tell null from the empty string.
  json document{
      {"voranStudy", "risk"},
      {"formatVersion", kFormatVersion},
      {"run", run},
      {"uncertain", numbers},
      {"correlations", correlations},
      {"optimum", distributionJson(summary.optimum)},
      {"optimalPlans", frequenciesJson(summary.plans, "schedule")},
      {"firstDecisions", frequenciesJson(summary.firstMoves, "decision")},
      {"plans", plans},
      {"robust", summary.robust < 0 ? json(nullptr)
                                    : json(summary.committed[summary.robust].plan->schedule)}};
  return renderDataJson(document);
}

// Each record must push exactly as many fields as the header: one index, one per uncertain number,
// four results and two per plan. With 3 numbers and 2 plans that is 1 + 3 + 4 + 4 = 12, so failed
// samples push empty fields instead of leaving them out.
std::string renderSamplesCsv(const RiskRequest& request, const RiskResult& result) {
  std::vector<std::string> header{"sample"};
  for (const UncertainNumber& number : request.numbers) header.push_back(number.name);
  for (const char* name : {"epv", "schedule", "error", "errorText"}) header.emplace_back(name);
  for (const CommittedPlan& plan : result.plans) {
    header.push_back(plan.label + " value");
    header.push_back(plan.label + " regret");
  }
  std::string out = csvRecord(header);
  for (const RiskSample& s : result.samples) {
    std::vector<std::string> fields{std::to_string(s.index)};
    for (std::size_t d = 0; d < request.numbers.size(); ++d) {
      // `values` may be shorter than `drawn`: joinRiskShards, for one, restores only the drawn
      // doubles. The column then shows the double as drawn, before any rounding to single.
      fields.push_back(d < s.values.size() ? singleText(s.values[d]) : doubleText(s.drawn[d]));
    }
    const bool ran = s.errorNumber == 0;
    fields.push_back(ran ? singleText(s.optimum) : "");
    fields.push_back(ran ? s.schedule : "");
    fields.push_back(ran ? "" : std::to_string(s.errorNumber));
    fields.push_back(ran ? "" : std::string(errorText(s.errorNumber)));
    for (std::size_t p = 0; p < result.plans.size(); ++p) {
      // A plan has figures only if the sample ran and the plan's own valuation ended without
      // error. If just the valuation failed, the value column names its error and the regret stays
      // empty; if the sample itself stopped, both are empty, since its error stands in the columns
      // before.
      const bool valued = ran && p < s.plans.size() && s.plans[p].errorNumber == 0;
      fields.push_back(valued ? singleText(s.plans[p].value)
                              : (ran && p < s.plans.size()
                                     ? "error " + std::to_string(s.plans[p].errorNumber)
                                     : ""));
      fields.push_back(valued ? singleText(s.plans[p].regret) : "");
    }
    out += csvRecord(fields);
  }
  return out;
}

}  // namespace voran
