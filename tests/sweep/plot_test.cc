// Pictures of sweeps and maps: gnuplot draws a valid image of the expected
// size, titled with the model and the numbers, with one series per curve,
// one legend entry per region, the axes over the data's range and a map's
// regions drawn as sharp rectangles; each SVG as rsvg-convert renders it.
#include "sweep/plot.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "support/model_fixture.h"
#include "support/process.h"
#include "support/svg_picture.h"
#include "sweep/model_variant.h"

namespace voran::testing {
namespace {

// Sets an environment variable of this process, as each system has it done.
void setVariable(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

bool haveGnuplot() { return system("command -v gnuplot >/dev/null 2>&1") == 0; }

constexpr const char* kRsvgConvert = "/usr/bin/rsvg-convert";

// Width and height from a PNG's header chunk.
bool pngSize(const std::string& png, int& width, int& height) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      png.compare(12, 4, "IHDR") != 0) {
    return false;
  }
  const auto word = [&](std::size_t at) {
    int value = 0;
    for (std::size_t k = 0; k < 4; ++k)
      value = value * 256 + static_cast<unsigned char>(png[at + k]);
    return value;
  };
  width = word(16);
  height = word(20);
  return true;
}

// The SVG rendered by rsvg-convert (Debian package librsvg2-bin) into a PNG
// of the picture's size. Empty when it renders nothing; skipped without it.
std::string renderedSvg(const std::string& svg) {
  ScratchDir scratch;
  writeFile(scratch.file("picture.svg"), svg);
  ProcessOptions options;
  options.arguments = {"-f", "png", "-o", scratch.file("picture.png"), scratch.file("picture.svg")};
  options.timeoutSeconds = 60;
  options.ofTheTestMachine = true;
  const ProcessResult run = runProgram(kRsvgConvert, scratch.path, options);
  if (run.exitStatus != 0) return "";
  return readFile(scratch.file("picture.png"));
}

void expectRendersAtItsSize(const std::string& svg) {
  if (access(kRsvgConvert, X_OK) != 0) {
    ADD_FAILURE() << "rsvg-convert is not installed (Debian package librsvg2-bin, in scripts/setup "
                     "test)";
    return;
  }
  int width = 0;
  int height = 0;
  ASSERT_TRUE(pngSize(renderedSvg(svg), width, height)) << "rsvg-convert rendered no PNG";
  EXPECT_EQ(width, kPictureWidth);
  EXPECT_EQ(height, kPictureHeight);
}

// The y range a script gives gnuplot: "set yrange [A:B]".
bool yRange(const std::string& script, double& low, double& high) {
  const std::size_t at = script.find("set yrange [");
  if (at == std::string::npos) return false;
  return std::sscanf(script.c_str() + at, "set yrange [%lf:%lf]", &low, &high) == 2;
}

ModelTemplate exampleTemplate(const std::vector<FieldRole>& roles) {
  return makeTemplate(
             readFile(std::string(VORAN_SOURCE_DIR) + "/examples/four-partial-states/VRIN.txt"),
             roles)
      .model;
}

TEST(PlotTest, SweepPictureHasTheCurveAndTheSwitchPoints) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian package gnuplot-nox)";
  SweepRequest request;
  request.model = exampleTemplate({FieldRole{Filled::kInterestRate}});
  request.from = 0;
  request.to = 0.6;
  request.steps = 12;
  request.jobs = 4;
  const SweepResult sweep = runSweep(request);
  ASSERT_FALSE(sweep.switches.empty());
  const VariedNumber varied{"interestRate", "0", "0.6", 12};

  const std::string script =
      sweepPlotScript("Four partial states", varied, sweep, PictureFormat::kSvg);
  const Drawing svg = runGnuplot(script, PictureFormat::kSvg, 60);
  ASSERT_EQ(svg.error, "");
  EXPECT_TRUE(svgSize(svg.picture, kPictureWidth, kPictureHeight));
  EXPECT_EQ(svgSeries(svg.picture), 2);  // E(PV) and the switch points
  EXPECT_NE(svg.picture.find(">Four partial states: E(PV) against interestRate<"),
            std::string::npos);
  expectRendersAtItsSize(svg.picture);
  // The y axis spans the data: every E(PV) of the example is positive, so
  // the axis starts at 0 or above, and it ends not far above the largest.
  double low = 0;
  double high = 0;
  ASSERT_TRUE(yRange(script, low, high));
  float largest = 0;
  for (const SweepPoint& point : sweep.points) largest = std::max(largest, point.probe.optimum);
  EXPECT_GE(low, 0);
  EXPECT_GT(high, largest);
  EXPECT_LT(high, 1.5 * largest);
  // The legend sits outside the frame.
  EXPECT_NE(script.find("set key outside"), std::string::npos);
  // Every region's schedule is written in the picture.
  for (const SwitchPoint& s : sweep.switches) {
    EXPECT_NE(svg.picture.find(">" + s.aboveProbe.schedule + "<"), std::string::npos)
        << s.aboveProbe.schedule;
  }

  const Drawing png =
      runGnuplot(sweepPlotScript("Four partial states", varied, sweep, PictureFormat::kPng),
                 PictureFormat::kPng, 60);
  ASSERT_EQ(png.error, "");
  int width = 0;
  int height = 0;
  ASSERT_TRUE(pngSize(png.picture, width, height));
  EXPECT_EQ(width, kPictureWidth);
  EXPECT_EQ(height, kPictureHeight);
}

TEST(PlotTest, MapPictureHasARegionPerScheduleAndTheOptimum) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian package gnuplot-nox)";
  MapRequest request;
  request.model =
      exampleTemplate({FieldRole{Filled::kInterestRate}, FieldRole{Filled::kViaCost, 1, 4}});
  request.first = Axis{0, 0.6, 8};
  request.second = Axis{0, 1000, 8};
  request.jobs = 4;
  const std::vector<MapCell> cells = runMap(request);
  std::set<std::string> schedules;
  for (const MapCell& cell : cells) schedules.insert(cell.probe.schedule);
  ASSERT_GT(schedules.size(), 2u);
  const Drawing svg =
      runGnuplot(mapPlotScript("Four partial states", {"interestRate", "0", "0.6", 8},
                               {"viaCost(1, 4)", "0", "1000", 8}, cells, PictureFormat::kSvg),
                 PictureFormat::kSvg, 60);
  ASSERT_EQ(svg.error, "");
  EXPECT_TRUE(svgSize(svg.picture, kPictureWidth, kPictureHeight));
  // The regions' image, a legend entry per schedule, and the optimum's image.
  EXPECT_EQ(svgSeries(svg.picture), static_cast<int>(schedules.size()) + 2);
  EXPECT_NE(svg.picture.find(">Four partial states: the optimal schedule and E(PV) over "
                             "interestRate and viaCost(1, 4)<"),
            std::string::npos);
  // Only the optimum's panel is a bitmap; the regions are rectangles with
  // edges that stay sharp when the picture is scaled.
  std::size_t bitmaps = 0;
  for (std::size_t at = svg.picture.find("<image"); at != std::string::npos;
       at = svg.picture.find("<image", at + 1)) {
    ++bitmaps;
  }
  EXPECT_EQ(bitmaps, 1u);
  expectRendersAtItsSize(svg.picture);
}

TEST(PlotTest, AMissingGnuplotIsAClearErrorNamingThePackage) {
  const char* path = getenv("PATH");
  const std::string saved = path != nullptr ? path : "";
  setVariable("PATH", "/nonexistent");
  const Drawing drawing = runGnuplot("plot x\n", PictureFormat::kSvg, 60);
  setVariable("PATH", saved.c_str());
  EXPECT_EQ(drawing.picture, "");
  EXPECT_NE(drawing.error.find("gnuplot-nox"), std::string::npos) << drawing.error;
}

}  // namespace
}  // namespace voran::testing
