/*
 * Builds gnuplot scripts as text: a tornado chart with an optional spider chart beside it, and the
 * histograms of a risk run. The data travels inside the script as named blocks, and a block has to
 * be defined before the plot command that uses it. Where the number of curves varies, the plot
 * command is therefore gathered in a string of its own while the blocks are appended, and added
 * after them. Stopped runs are kept out of the data by their error numbers or by swingKnown.
 * Running gnuplot is left to the caller.
 */
#include "sweep/uncertainty_plot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "check/shown_text.h"
#include "sweep/risk_output.h"

namespace voran {

namespace {

// Ten colours, indexed modulo 10: the eleventh curve of a spider chart has the colour of the
// first.
constexpr const char* kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                    "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

std::string single(float value) { return storedNumberText(value); }

// The counts of `values` in kHistogramBins equal bins from the least to
// the greatest, as "centre count" lines; one bin when all are equal.
std::string histogramBlock(const std::string& name, std::vector<float> values, double& width) {
  std::string block = "$" + name + " << EOD\n";
  // Without values the block still gets one row, so that the plot has something to read, and a
  // width that can be used.
  if (values.empty()) {
    width = 1;
    return block + "0 0\nEOD\n";
  }
  std::sort(values.begin(), values.end());
  const double low = values.front();
  const double high = values.back();
  // A range of 0 cannot be divided, so equal values share one bin of width 1.
  const int bins = high > low ? kHistogramBins : 1;
  width = high > low ? (high - low) / bins : 1;
  std::vector<std::size_t> counts(static_cast<std::size_t>(bins));
  for (const float v : values) {
    // With values from 0 to 40 each of the 40 bins is 1 wide: 2.7 falls into bin 2, written below
    // at its centre 2.5. The greatest value, 40, would give bin 40 and is held to the last one,
    // 39.
    const int bin = high > low ? std::min(bins - 1, static_cast<int>((v - low) / width)) : 0;
    ++counts[static_cast<std::size_t>(bin)];
  }
  for (int b = 0; b < bins; ++b) {
    block += doubleText(low + (b + 0.5) * width) + " " +
             std::to_string(counts[static_cast<std::size_t>(b)]) + "\n";
  }
  return block + "EOD\n";
}

}  // namespace

std::string tornadoPlotScript(const TornadoResult& result, int spider, PictureFormat format) {
  std::string script = gnuplotTerminal(format);
  std::vector<const TornadoRow*> rows;
  // The pointers keep the order of result.rows and nothing is sorted here, so the order of the
  // bars and the choice of spider curves rest on the order of the result. Both optima are read
  // below without a look at their error numbers, which relies on swingKnown.
  for (const TornadoRow& row : result.rows) {
    if (row.error.empty() && row.swingKnown) rows.push_back(&row);
  }
  const std::size_t n = rows.size();
  script += "$bars << EOD\n";
  for (std::size_t k = 0; k < n; ++k) {
    // The largest swing at the top.
    script += std::to_string(n - k) + " " + single(rows[k]->lowProbe.optimum) + " " +
              single(rows[k]->highProbe.optimum) + "\n";
  }
  script += "EOD\n$changes << EOD\n";
  // The $changes block is defined in any case, but the plot command names it only when it has a
  // row.
  bool anyChange = false;
  for (std::size_t k = 0; k < n; ++k) {
    for (const SwitchPoint& s : rows[k]->sweep.switches) {
      // A change into a run that stops has no E(PV) at which to place a mark.
      if (s.aboveProbe.errorNumber != 0) continue;
      // A data block's strings are in double quotes; the number holds none.
      script += std::to_string(n - k) + " " + single(s.aboveProbe.optimum) + " \"" +
                single(s.above) + "\"\n";
      anyChange = true;
    }
  }
  script += "EOD\n";
  if (spider > 0) script += "set multiplot layout 1,2\n";
  // Within single quotes gnuplot reads a doubled quote as one apostrophe.
  script += "set title 'Tornado: E(PV) at each number''s low and high end'\n";
  script += "set xlabel 'E(PV) from the empty state'\nset grid x\nset key bottom right\n";
  // The bars' ends set the range: a box's extent is not autoscaled.
  double least = INFINITY;
  double most = -INFINITY;
  for (const TornadoRow* row : rows) {
    for (const float end : {row->lowProbe.optimum, row->highProbe.optimum}) {
      least = std::min(least, static_cast<double>(end));
      most = std::max(most, static_cast<double>(end));
    }
  }
  if (n > 0) {
    // Ends from 100 to 200 get a margin of 5 and the range 95 to 205. When all ends are equal the
    // margin is at least 1, since a range of no width could not be drawn.
    const double margin =
        most > least ? (most - least) * 0.05 : std::max(1.0, std::fabs(most) * 0.05);
    script += "set xrange [" + doubleText(least - margin) + ":" + doubleText(most + margin) + "]\n";
  }
  // Bars stand at the heights 1 to n and reach 0.35 to each side, so three bars cover 0.65 to 3.35
  // inside the range 0.3 to 3.7. The tics put the names in place of the heights.
  script += "set yrange [0.3:" + std::to_string(n) + ".7]\nset ytics (";
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0) script += ", ";
    script += gnuplotQuoted(rows[k]->name) + " " + std::to_string(n - k);
  }
  script += ")\n";
  if (result.base.errorNumber == 0) {
    // "graph 0" and "graph 1" are the bottom and top of the plot area, so the line spans the full
    // height whatever the y range.
    script += "set arrow from " + single(result.base.optimum) + ", graph 0 to " +
              single(result.base.optimum) + ", graph 1 nohead dashtype 2 linecolor rgb '#444444'\n";
  }
  // boxxyerror takes the centre x and y, then the low and high x, then the low and high y; the
  // centre x is computed as the middle of the two ends.
  script +=
      "plot $bars using (($2 + $3) / 2):1:2:3:($1 - 0.35):($1 + 0.35) with boxxyerror "
      "fillstyle solid 0.6 linecolor rgb '#1f77b4' title 'low to high'";
  if (anyChange) {
    script +=
        ", $changes using 2:1 with points pointtype 7 pointsize 1.2 linecolor rgb '#d62728' "
        "title 'plan changes', $changes using 2:1:3 with labels left offset char 0.8,0 "
        "font ',9' notitle";
  }
  script += "\n";
  if (spider > 0) {
    // Settings last from one plot of a multiplot to the next. Without these resets the base line,
    // the E(PV) range and the names as tics would carry over into the spider chart.
    script +=
        "unset arrow\nset autoscale x\nset title 'Spider: E(PV) against the change of each "
        "number'\n";
    script += "set xlabel 'change from the base value (%)'\nset ylabel 'E(PV)'\n";
    script += "set autoscale y\nset ytics auto\nset grid xtics ytics\nset key top left\n";
    const std::size_t shown = std::min<std::size_t>(n, static_cast<std::size_t>(spider));
    std::string plot = "plot ";
    for (std::size_t k = 0; k < shown; ++k) {
      const TornadoRow& row = *rows[k];
      script += "$spider" + std::to_string(k) + " << EOD\n";
      for (const SweepPoint& p : row.sweep.points) {
        // A change in per cent needs a base other than 0.
        if (p.probe.errorNumber != 0 || row.base == 0) continue;
        // A base of 4 and a value of 5 give 25. Dividing by the signed base makes -5 against -4
        // also 25, a move away from zero.
        const double change = (static_cast<double>(p.value) - row.base) / row.base * 100;
        script += doubleText(change) + " " + single(p.probe.optimum) + "\n";
      }
      script += "EOD\n";
      if (k > 0) plot += ", ";
      plot += "$spider" + std::to_string(k) + " using 1:2 with linespoints pointtype 7 " +
              "pointsize 0.5 linewidth 2 linecolor rgb '" + kColours[k % 10] + "' title " +
              gnuplotQuoted(row.name);
    }
    // A plot command needs at least one curve, so a flat line at 0 stands in when no row is shown.
    script += (shown > 0 ? plot : "plot 0 notitle") + "\nunset multiplot\n";
  }
  return script;
}

std::string riskPlotScript(const RiskResult& result, PictureFormat format) {
  std::string script = gnuplotTerminal(format);
  std::vector<float> optima;
  for (const RiskSample& s : result.samples) {
    if (s.errorNumber == 0) optima.push_back(s.optimum);
  }
  double width = 1;
  script += histogramBlock("optimum", optima, width);
  // Boxes of 0.9 of a bin leave a gap between neighbours.
  const std::string optimumWidth = doubleText(width * 0.9);
  // The curve takes a value's share from its position, so it needs sorted values; histogramBlock
  // sorted a copy of its own.
  std::sort(optima.begin(), optima.end());
  script += "$curve << EOD\n";
  // The distribution curve at (at most) 200 of the sorted values.
  const std::size_t step = std::max<std::size_t>(1, optima.size() / 200);
  // With 1000 optima the step is 5: the first point has the share 1/1000 and the last of the loop,
  // k = 995, has 996/1000.
  for (std::size_t k = 0; k < optima.size(); k += step) {
    script += single(optima[k]) + " " +
              doubleText(static_cast<double>(k + 1) / static_cast<double>(optima.size())) + "\n";
  }
  // The step may pass over the greatest value, so it is added to bring the curve up to 1.
  if (!optima.empty()) script += single(optima.back()) + " 1\n";
  script += "EOD\n";
  script += "set multiplot layout 1,2\n";
  script += "set title 'Optimal E(PV) over the samples'\nset xlabel 'E(PV) from the empty state'\n";
  script += "set ylabel 'samples'\nset y2label 'share at or below'\nset y2range [0:1]\n";
  script += "set y2tics\nset ytics nomirror\nset grid\nset key top left\n";
  script += "plot $optimum using 1:2:(" + optimumWidth +
            ") with boxes fillstyle solid 0.5 linecolor rgb '#1f77b4' title 'histogram', "
            "$curve using 1:2 axes x1y2 with lines linewidth 2 linecolor rgb '#d62728' "
            "title 'distribution'\n";
  script += "unset y2tics\nunset y2label\nset ytics mirror\n";
  script +=
      "set title 'Regret of each plan valued'\nset xlabel 'regret (optimum less the plan''s "
      "value)'\n";
  script += "set ylabel 'samples'\nset key top right\n";
  std::string plot = "plot ";
  int drawn = 0;
  // A plan without any regret is drawn too, from the single row of an empty histogram, so `drawn`
  // keeps pace with p and ten plans at most are shown, each in its own colour.
  for (std::size_t p = 0; p < result.plans.size() && drawn < 10; ++p) {
    std::vector<float> regrets;
    for (const RiskSample& s : result.samples) {
      // A regret counts when both the sample's optimum and the plan's own run succeeded. The size
      // is tested before the index, as a sample may hold fewer plans than the result.
      if (s.errorNumber == 0 && p < s.plans.size() && s.plans[p].errorNumber == 0) {
        regrets.push_back(s.plans[p].regret);
      }
    }
    double regretWidth = 1;
    const std::string name = "regret" + std::to_string(p);
    script += histogramBlock(name, regrets, regretWidth);
    if (drawn > 0) plot += ", ";
    plot += "$" + name + " using 1:2 with histeps linewidth 2 linecolor rgb '" +
            kColours[drawn % 10] + "' title " + gnuplotQuoted(result.plans[p].label);
    ++drawn;
  }
  script += (drawn > 0 ? plot : "plot 0 notitle") + "\nunset multiplot\n";
  return script;
}

}  // namespace voran
