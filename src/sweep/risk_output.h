// The outputs of `voran-study risk`: a text report for a person, the same
// figures as CSV records (section,item,statistic,value) or as one JSON
// document, and the CSV file of every sample's numbers and results.
//
// Singles (E(PV)s, values, regrets, percentiles, extremes) are written as
// the shortest text that reads back to the stored single; means, standard
// deviations, errors and shares, formed in double, as the shortest text
// that reads back to that double.
#ifndef VORAN_SWEEP_RISK_OUTPUT_H_
#define VORAN_SWEEP_RISK_OUTPUT_H_

#include <string>

#include "sweep/risk.h"
#include "sweep/risk_summary.h"

namespace voran {

// What the run was asked, for the outputs' heading.
struct RiskHeading {
  std::string model;  // the path as given
  std::uint64_t seed = 1;
  std::size_t samplesAsked = 0;
  Sampling sampling = Sampling::kPlain;
  double targetSe = 0;
  bool stoppedAtTarget = false;
  std::size_t candidatePlansFound = 0;
  std::size_t rerunSamples = 0;
};

std::string renderRiskText(const RiskHeading& heading, const RiskRequest& request,
                           const RiskSummary& summary);
std::string renderRiskCsv(const RiskHeading& heading, const RiskRequest& request,
                          const RiskSummary& summary);
std::string renderRiskJson(const RiskHeading& heading, const RiskRequest& request,
                           const RiskSummary& summary);

// One record per sample:
//   sample,<each number's name>...,epv,schedule,error,errorText,
//   <for each plan: value, regret>...
// A number's column holds the single the file held; a value beyond single
// precision is "overflow".
std::string renderSamplesCsv(const RiskRequest& request, const RiskResult& result);

// The shortest text that reads back to `value`.
std::string doubleText(double value);

// A stored single as every data output writes it; a value beyond single
// precision (which no finished run gives) as the model file's reader shows
// it, "overflow".
std::string singleText(float value);

// A figure formed in double, to the nine significant digits a person reads.
std::string readable(double value);

}  // namespace voran

#endif  // VORAN_SWEEP_RISK_OUTPUT_H_
