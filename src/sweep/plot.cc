#include "sweep/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "check/data_number.h"
#include "check/shown_text.h"
#include "sweep/child_process.h"

namespace voran {

namespace {

// Colours told apart by most eyes; regions beyond twelve reuse them.
constexpr const char* kRegionColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                          "#9467bd", "#8c564b", "#e377c2", "#7f7f7f",
                                          "#bcbd22", "#17becf", "#aec7e8", "#ffbb78"};

std::string terminal(PictureFormat format) {
  return gnuplotTerminal(format) + "set autoscale xfix\n";
}

std::string value(float number) { return storedNumberText(number); }

std::string epvOrMissing(const Probe& probe) {
  return probe.errorNumber == 0 ? value(probe.optimum) : "NaN";
}

// What a region is called in a picture: its schedule, or what stands for
// none.
std::string regionName(const Probe& probe) {
  if (probe.errorNumber != 0) return "error " + std::to_string(probe.errorNumber);
  return probe.schedule.empty() ? "no entry" : probe.schedule;
}

// The picture's title: the model's title, then what the picture shows.
std::string pictureTitle(const std::string& modelTitle, const std::string& shows) {
  std::string title = modelTitle;
  while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) title.pop_back();
  while (!title.empty() && (title.front() == ' ' || title.front() == '\t')) title.erase(0, 1);
  if (title.size() > kMaxTitleShown) title = title.substr(0, kMaxTitleShown - 3) + "...";
  return title.empty() ? shows : title + ": " + shows;
}

// The y range from the data: the lowest to the highest E(PV) drawn, with a
// margin below and room above for the regions' names, and 0 not passed
// when no value lies below it. Empty when nothing is drawn.
std::string dataRange(const std::vector<float>& values) {
  bool any = false;
  double low = 0;
  double high = 0;
  for (const float v : values) {
    if (!std::isfinite(v)) continue;
    low = any ? std::min(low, static_cast<double>(v)) : v;
    high = any ? std::max(high, static_cast<double>(v)) : v;
    any = true;
  }
  if (!any) return "";
  double span = high - low;
  if (!(span > 0)) span = std::max(std::fabs(high), 1.0);
  double bottom = low - 0.05 * span;
  if (low >= 0 && bottom < 0) bottom = 0;
  const double top = high + 0.3 * span;
  if (!std::isfinite(bottom) || !std::isfinite(top)) return "";
  return "set yrange [" + dataNumberText(bottom) + ":" + dataNumberText(top) + "]\n";
}

}  // namespace

bool pictureFormatOf(const std::string& fileName, PictureFormat& format) {
  std::string lower = fileName;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.ends_with(".svg")) {
    format = PictureFormat::kSvg;
    return true;
  }
  if (lower.ends_with(".png")) {
    format = PictureFormat::kPng;
    return true;
  }
  return false;
}

std::string sweepPlotScript(const std::string& modelTitle, const VariedNumber& varied,
                            const SweepResult& sweep, PictureFormat format) {
  std::string script = terminal(format);
  script +=
      "set title " + gnuplotQuoted(pictureTitle(modelTitle, "E(PV) against " + varied.name)) + "\n";
  script +=
      "set xlabel " + gnuplotQuoted(varied.name) + "\nset ylabel 'E(PV) from the empty state'\n";
  // The legend below the frame, beside nothing it could hide.
  script += "set key outside below center horizontal\nset grid\n";
  std::vector<float> drawn;
  for (const SweepPoint& point : sweep.points) {
    if (point.probe.errorNumber == 0) drawn.push_back(point.probe.optimum);
  }
  for (const SwitchPoint& s : sweep.switches) {
    if (s.aboveProbe.errorNumber == 0) drawn.push_back(s.aboveProbe.optimum);
  }
  script += dataRange(drawn);
  script += "$points << EOD\n";
  for (const SweepPoint& point : sweep.points) {
    script += value(point.value) + " " + epvOrMissing(point.probe) + "\n";
  }
  script += "EOD\n";
  // A dashed line at each switch, and each region's schedule written in it.
  std::vector<float> edges;
  if (!sweep.points.empty()) edges.push_back(sweep.points.front().value);
  for (const SwitchPoint& s : sweep.switches) {
    script += "set arrow from " + value(s.above) + ", graph 0 to " + value(s.above) +
              ", graph 1 nohead dashtype 2 linecolor rgb '#888888'\n";
    edges.push_back(s.above);
  }
  if (!sweep.points.empty()) edges.push_back(sweep.points.back().value);
  std::vector<std::string> schedules;
  if (!sweep.points.empty()) schedules.push_back(regionName(sweep.points.front().probe));
  for (const SwitchPoint& s : sweep.switches) schedules.push_back(regionName(s.aboveProbe));
  const std::size_t named = std::min(edges.size() - (edges.empty() ? 0 : 1), schedules.size());
  for (std::size_t r = 0; r < named; ++r) {
    // Three heights in turn, so that the names of narrow regions side by side
    // do not run into one another.
    const char* height[] = {"0.95", "0.89", "0.83"};
    // A name in the middle of its region; the first one from the frame's
    // left edge and the last one up to its right edge, so that no name
    // reaches out of the frame.
    // A sweep may run downwards: then the first region is on the right.
    const bool upwards = edges.front() <= edges.back();
    const auto atEdge = [&](float edge, bool lowEnd) {
      return value(edge) + ", graph " + height[r % 3] +
             (lowEnd ? " left offset character 0.5, 0" : " right offset character -0.5, 0");
    };
    std::string place;
    if (r == 0 && named > 1) {
      place = atEdge(edges[0], upwards);
    } else if (r + 1 == named && named > 1) {
      place = atEdge(edges[r + 1], !upwards);
    } else {
      const double middle = (static_cast<double>(edges[r]) + edges[r + 1]) / 2;
      place = value(static_cast<float>(middle)) + ", graph " + height[r % 3] + " center";
    }
    script += "set label " + std::to_string(r + 1) + " " + gnuplotQuoted(schedules[r]) + " at " +
              place + " front\n";
  }

  script +=
      "plot $points using 1:2 with linespoints pointtype 7 pointsize 0.6 linewidth 2 "
      "linecolor rgb '#1f77b4' title 'E(PV)'";
  if (!sweep.switches.empty()) {
    script +=
        ", $switches using 1:2 with points pointtype 6 pointsize 1.6 linewidth 2 "
        "linecolor rgb '#d62728' title 'switch points'";
    std::string block = "$switches << EOD\n";
    for (const SwitchPoint& s : sweep.switches) {
      block += value(s.above) + " " + epvOrMissing(s.aboveProbe) + "\n";
    }
    block += "EOD\n";
    script.insert(script.rfind("plot "), block);
  }
  return script + "\n";
}

std::string mapPlotScript(const std::string& modelTitle, const VariedNumber& first,
                          const VariedNumber& second, const std::vector<MapCell>& cells,
                          PictureFormat format) {
  // Regions numbered in the order their schedule first appears.
  std::map<std::string, int> regionOf;
  std::vector<std::string> regions;
  for (const MapCell& cell : cells) {
    const std::string name = regionName(cell.probe);
    if (regionOf.emplace(name, static_cast<int>(regions.size())).second) regions.push_back(name);
  }
  std::string script = terminal(format);
  script += "$cells << EOD\n";
  for (const MapCell& cell : cells) {
    script += value(cell.firstValue) + " " + value(cell.secondValue) + " " +
              std::to_string(regionOf[regionName(cell.probe)]) + " " + epvOrMissing(cell.probe) +
              "\n";
  }
  script += "EOD\n";
  script += "set multiplot layout 1,2 title " +
            gnuplotQuoted(pictureTitle(modelTitle, "the optimal schedule and E(PV) over " +
                                                       first.name + " and " + second.name)) +
            "\n";
  script += "set xlabel " + gnuplotQuoted(first.name) + "\nset ylabel " +
            gnuplotQuoted(second.name) + "\n";
  script += "set autoscale yfix\nset title 'Optimal schedule'\nunset colorbox\n";
  // The legend in the bottom margin, two columns, the margin as high as its
  // rows (up to what the picture has room for), so that it never reaches
  // into the frame.
  const std::size_t rows = std::min<std::size_t>((regions.size() + 1) / 2, kMaxLegendRows);
  script += "set key outside below box maxcols 2 maxrows " + std::to_string(rows) + "\n";
  script += "set bmargin " + std::to_string(rows + 5) + "\n";
  // A palette needs two colours at least, also for a map of one region.
  const int count = static_cast<int>(std::max<std::size_t>(regions.size(), 2));
  script += "set cbrange [-0.5:" + std::to_string(count) + "-0.5]\n";
  script += "set palette maxcolors " + std::to_string(count) + "\nset palette defined (";
  for (int r = 0; r < count; ++r) {
    if (r > 0) script += ", ";
    script += std::to_string(r) + " '" + kRegionColours[r % std::size(kRegionColours)] + "'";
  }
  script += ")\n";
  // Each cell its own rectangle in an SVG, so that the edges of the regions
  // stay sharp at any scale; a viewer smooths an embedded bitmap. A grid too
  // large for that is one bitmap (a PNG draws it sharp).
  const bool rectangles = format == PictureFormat::kSvg && cells.size() <= kMaxSvgCellRectangles;
  script += std::string("plot $cells using 1:2:3 with image") + (rectangles ? " pixels" : "") +
            " notitle";
  for (std::size_t r = 0; r < regions.size(); ++r) {
    script += ", keyentry with boxes fillstyle solid linecolor rgb '" +
              std::string(kRegionColours[r % std::size(kRegionColours)]) + "' title " +
              gnuplotQuoted(regions[r]);
  }
  script += "\n";
  script += "set title 'E(PV) from the empty state'\nset colorbox\nunset key\n";
  script += "set cbrange [*:*]\nset palette maxcolors 0\nset palette rgbformulae 33,13,10\n";
  script += "plot $cells using 1:2:4 with image notitle\n";
  script += "unset multiplot\n";
  return script;
}

bool looksLikePicture(std::string_view bytes, PictureFormat format) {
  if (format == PictureFormat::kPng) {
    // The signature, and the image-end chunk with its fixed checksum last.
    constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
    constexpr std::string_view kEnd = "IEND\xae\x42\x60\x82";
    return bytes.size() >= kSignature.size() + kEnd.size() && bytes.starts_with(kSignature) &&
           bytes.ends_with(kEnd);
  }
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!bytes.empty() && blank(bytes.front())) bytes.remove_prefix(1);
  while (!bytes.empty() && blank(bytes.back())) bytes.remove_suffix(1);
  if (!bytes.starts_with("<?xml") && !bytes.starts_with("<svg")) return false;
  return bytes.find("<svg") != std::string_view::npos && bytes.ends_with("</svg>");
}

Drawing runGnuplot(const std::string& script, PictureFormat format, int seconds) {
  const std::string program = findProgram("gnuplot", std::getenv("PATH"));
  if (program.empty()) {
    return {"",
            "gnuplot is needed to draw pictures and is not installed (Debian package "
            "gnuplot-nox)"};
  }
  ChildLimits limits;
  limits.seconds = seconds;
  ChildResult run = runChild(program, "gnuplot", script, limits);
  switch (run.outcome) {
    case ChildOutcome::kCannotStart:
      return {"", program + " cannot be started: " + std::strerror(run.startError)};
    case ChildOutcome::kTimedOut:
      return {"", program + " did not finish the picture in " + std::to_string(seconds) +
                      " s and was stopped"};
    case ChildOutcome::kOutputTooLarge:
      return {"", program + " wrote more than " + std::to_string(limits.outputBytes >> 20) +
                      " MiB and was stopped"};
    case ChildOutcome::kKilled:
      return {"", program + " was ended by a signal"};
    case ChildOutcome::kExited:
      break;
  }
  if (run.exitStatus != 0) {
    return {"", program + " could not draw the picture (exit status " +
                    std::to_string(run.exitStatus) + ")"};
  }
  if (!looksLikePicture(run.output, format)) {
    return {"", program + " did not write " +
                    (format == PictureFormat::kSvg ? std::string("an SVG") : std::string("a PNG")) +
                    " picture"};
  }
  return {std::move(run.output), ""};
}

std::string gnuplotQuoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') out += '\'';
    if (c == '\n' || c == '\r') continue;
    out += c;
  }
  return out + "'";
}

std::string gnuplotTerminal(PictureFormat format) {
  const std::string size = std::to_string(kPictureWidth) + "," + std::to_string(kPictureHeight);
  // Schedules such as "1:2,2:1" are shown as they are: no enhanced-text markup.
  return format == PictureFormat::kSvg
             ? "set terminal svg size " + size + " font 'sans,12' background '#ffffff' noenhanced\n"
             : "set terminal pngcairo size " + size +
                   " font 'sans,10' background '#ffffff' noenhanced\n";
}

}  // namespace voran
