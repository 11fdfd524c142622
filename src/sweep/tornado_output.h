// The outputs of `voran-study tornado`: a text table for a person, CSV (RFC
// 4180, one record per number, a header record first) or one JSON document.
// The CSV's records are
//   name,low,base,high,epvLow,epvBase,epvHigh,swing,scheduleLow,scheduleHigh,
//   switches,errorLow,errorHigh
// where `switches` lists each plan change inside the range as the two
// adjacent singles "below:above", blank-separated; an end whose run stops has
// an empty E(PV) and its error number.
#ifndef VORAN_SWEEP_TORNADO_OUTPUT_H_
#define VORAN_SWEEP_TORNADO_OUTPUT_H_

#include <string>

#include "sweep/tornado.h"

namespace voran {

struct TornadoHeading {
  std::string model;
  double percent = 10;
  int steps = 10;
};

std::string renderTornadoText(const TornadoHeading& heading, const TornadoResult& result);
std::string renderTornadoCsv(const TornadoResult& result);
std::string renderTornadoJson(const TornadoHeading& heading, const TornadoResult& result);

}  // namespace voran

#endif  // VORAN_SWEEP_TORNADO_OUTPUT_H_
