// Pictures of a tornado and of a risk run: gnuplot draws a valid image of
// the expected size with one series per bar set, marker set and curve, and
// each number's name and each plan change written in it.
#include "sweep/uncertainty_plot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <string>

#include "check/shown_text.h"
#include "driver/run.h"
#include "support/process.h"
#include "support/svg_picture.h"
#include "sweep/risk_summary.h"

namespace voran::testing {
namespace {

// The shell's "command -v" exits with 0 only when it finds the program; its output is thrown away
// to keep the test log clear.
bool haveGnuplot() { return system("command -v gnuplot >/dev/null 2>&1") == 0; }

const std::string kExample =
    std::string(VORAN_SOURCE_DIR) + "/examples/four-partial-states/VRIN.txt";

TEST(UncertaintyPlotTest, TornadoPictureHasItsBarsChangesAndSpider) {
  // The skip returns from the test, so nothing below runs without gnuplot.
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian package gnuplot-nox)";
  TornadoRequest request;
  request.modelBytes = readFile(kExample);
  // The numbers are taken from the same bytes the tornado runs on, so the rows fit this model.
  request.numbers = numbersTheRunReads(request.modelBytes);
  request.percent = 20;
  request.jobs = 4;
  const TornadoResult result = runTornado(request);
  std::size_t changes = 0;
  for (const TornadoRow& row : result.rows) changes += row.sweep.switches.size();
  // Without a plan change the inner loop below would check nothing and still pass.
  ASSERT_GT(changes, 0u);
  // Draws the same result without spider lines and with three, which should give 3 and then 6
  // series.
  for (const int spider : {0, 3}) {
    SCOPED_TRACE(spider);
    const Drawing svg = runGnuplot(tornadoPlotScript(result, spider, PictureFormat::kSvg),
                                   PictureFormat::kSvg, kPlotSeconds);
    ASSERT_EQ(svg.error, "");
    EXPECT_TRUE(svgSize(svg.picture, kPictureWidth, kPictureHeight));
    // The bars, the plan changes and their labels, one series per spider line.
    EXPECT_EQ(svgSeries(svg.picture), 3 + spider);
    for (const TornadoRow& row : result.rows) {
      // The brackets around the name match a whole SVG text element, so a name inside a longer
      // label does not count.
      EXPECT_NE(svg.picture.find(">" + row.name + "<"), std::string::npos) << row.name;
      for (const SwitchPoint& s : row.sweep.switches) {
        EXPECT_NE(svg.picture.find(">" + storedNumberText(s.above) + "<"), std::string::npos);
      }
    }
  }
}

TEST(UncertaintyPlotTest, RiskPictureHasTheHistogramCurveAndEachPlansRegret) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian package gnuplot-nox)";
  RiskRequest request;
  const std::string bytes = readFile(kExample);
  request.numbers = parseUncertainFile("interestRate uniform 0.01 0.07\n").numbers;
  // The template is built for the role of the one varied number, so the model and the request's
  // numbers must come from the same parse.
  const FieldRole roles[] = {request.numbers[0].role};
  request.model = makeTemplate(bytes, roles).model;
  const InMemoryRun base = runModelBytes(bytes, InMemoryRunOptions{.writeResults = false});
  // The optimal plan of the unvaried model is the only plan handed in.
  request.plans.push_back(optimalPlanOf(*base.model, "base plan"));
  request.samples = 600;
  request.jobs = 4;
  const RiskResult result = runRisk(request);
  // At least one more plan must therefore come out of the risk run itself, or there would be
  // nothing to compare the base plan with.
  ASSERT_GE(result.plans.size(), 2u);
  const Drawing svg =
      runGnuplot(riskPlotScript(result, PictureFormat::kSvg), PictureFormat::kSvg, kPlotSeconds);
  ASSERT_EQ(svg.error, "");
  EXPECT_TRUE(svgSize(svg.picture, kPictureWidth, kPictureHeight));
  // Two series for the histogram and the curve and one for each plan, so two plans give 4.
  EXPECT_EQ(svgSeries(svg.picture), 2 + static_cast<int>(result.plans.size()));
  for (const CommittedPlan& plan : result.plans) {
    EXPECT_NE(svg.picture.find(">" + plan.label + "<"), std::string::npos) << plan.label;
  }
  const Drawing png =
      runGnuplot(riskPlotScript(result, PictureFormat::kPng), PictureFormat::kPng, kPlotSeconds);
  ASSERT_EQ(png.error, "");
  // Compares the first 8 bytes with the signature that opens every PNG file.
  EXPECT_EQ(png.picture.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
}

}  // namespace
}  // namespace voran::testing
