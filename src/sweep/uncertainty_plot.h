// The pictures of a tornado and of a risk run, drawn by gnuplot as the
// sweep's are (runGnuplot in sweep/plot.h): a tornado chart (a bar per
// number from its low end's E(PV) to its high end's, the largest swing on
// top, the base E(PV) as a line and each plan change marked on its bar),
// with a spider chart beside it (E(PV) against the change of each of the K
// numbers with the largest swing, in per cent of its base value); for risk,
// a histogram of the optimal E(PV) with its distribution curve, and the
// histograms of the regret of each plan valued.
#ifndef VORAN_SWEEP_UNCERTAINTY_PLOT_H_
#define VORAN_SWEEP_UNCERTAINTY_PLOT_H_

#include <string>

#include "sweep/plot.h"
#include "sweep/risk.h"
#include "sweep/tornado.h"

namespace voran {

// The bins of a histogram.
inline constexpr int kHistogramBins = 40;

// REQUIRES: spider >= 0 (0: the tornado chart alone).
std::string tornadoPlotScript(const TornadoResult& result, int spider, PictureFormat format);

std::string riskPlotScript(const RiskResult& result, PictureFormat format);

}  // namespace voran

#endif  // VORAN_SWEEP_UNCERTAINTY_PLOT_H_
