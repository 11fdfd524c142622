/*
 * Reads gnuplot's SVG by plain string search, without parsing the XML.
 */
#include "support/svg_picture.h"

#include <set>

namespace voran::testing {

int svgSeries(const std::string& svg) {
  std::set<std::string> ids;
  const std::string start = "id=\"gnuplot_plot_";
  for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    // The id is cut at its closing quote, so plot_1 and plot_10 stay distinct, while the set
    // merges an id that occurs twice.
    ids.insert(svg.substr(at, svg.find('"', at + start.size()) - at));
  }
  return static_cast<int>(ids.size());
}

bool svgSize(const std::string& svg, int width, int height) {
  return svg.starts_with("<?xml") &&
         svg.find("width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
                  "\"") != std::string::npos &&
         svg.find("</svg>") != std::string::npos;
}

}  // namespace voran::testing
