// What the tests read of gnuplot's SVG pictures: how many series it drew,
// and whether a picture is a whole SVG document of a given size.
#ifndef VORAN_TESTS_SUPPORT_SVG_PICTURE_H_
#define VORAN_TESTS_SUPPORT_SVG_PICTURE_H_

#include <string>

namespace voran::testing {

// The distinct ids of gnuplot's series groups (a boxed key draws its samples
// a second time).
int svgSeries(const std::string& svg);

// An XML document that ends with </svg>, of width x height pixels.
bool svgSize(const std::string& svg, int width, int height);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_SVG_PICTURE_H_
