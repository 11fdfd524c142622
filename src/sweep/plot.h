// Pictures of a sweep and of a map, drawn by gnuplot (Debian package
// gnuplot-nox), which is started only when a picture is asked for. The
// picture's file name never reaches gnuplot: it draws to its standard
// output and the picture is written here.
#ifndef VORAN_SWEEP_PLOT_H_
#define VORAN_SWEEP_PLOT_H_

#include <string>
#include <string_view>
#include <vector>

#include "sweep/grid_map.h"
#include "sweep/sweep.h"
#include "sweep/sweep_output.h"

namespace voran {

enum class PictureFormat { kSvg, kPng };

// The format a file name asks for by its extension (.svg or .png, any case);
// false for any other name.
bool pictureFormatOf(const std::string& fileName, PictureFormat& format);

// The size of every picture, in pixels.
inline constexpr int kPictureWidth = 1000;
inline constexpr int kPictureHeight = 600;

// The longest model title a picture shows, in bytes; a longer one is cut.
inline constexpr std::size_t kMaxTitleShown = 100;
// The most rows of the map's legend that fit under its frame.
inline constexpr std::size_t kMaxLegendRows = 12;
// The largest map whose SVG draws each cell of the regions as a rectangle
// (about 100 bytes each).
inline constexpr std::size_t kMaxSvgCellRectangles = 40000;

// A text as a gnuplot string, in single quotes (a quote doubled, line ends
// left out), and the terminal line of a picture of every script: its format,
// its size, its font and a white background, with no enhanced-text markup.
std::string gnuplotQuoted(const std::string& text);
std::string gnuplotTerminal(PictureFormat format);

// The gnuplot scripts, each titled with the model's title (`modelTitle`, as
// it is shown) and the numbers varied: E(PV) against the varied number with
// the switch points marked and each region's schedule written in it, the y
// axis over the range of the data; the regions of equal schedule of a map,
// one colour each with a legend naming the schedule under the frame, beside
// a panel of the optimum.
std::string sweepPlotScript(const std::string& modelTitle, const VariedNumber& varied,
                            const SweepResult& sweep, PictureFormat format);
std::string mapPlotScript(const std::string& modelTitle, const VariedNumber& first,
                          const VariedNumber& second, const std::vector<MapCell>& cells,
                          PictureFormat format);

struct Drawing {
  std::string picture;
  std::string error;  // empty when gnuplot drew it
};

// Whether `bytes` are a whole picture of `format`: a PNG from its signature
// to its image-end chunk, an SVG document from its prolog or <svg> tag to
// the closing </svg>.
bool looksLikePicture(std::string_view bytes, PictureFormat format);

// The time gnuplot gets for one picture unless told otherwise.
inline constexpr int kPlotSeconds = 60;

// Runs gnuplot (found in the absolute entries of PATH) on `script` for at
// most `seconds`, and returns what it drew once it has been checked to be a
// picture of `format`.
Drawing runGnuplot(const std::string& script, PictureFormat format, int seconds);

}  // namespace voran

#endif  // VORAN_SWEEP_PLOT_H_
