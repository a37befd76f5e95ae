// The outlines of the library's 2D profiles, as the solids that extrude, revolve and sweep them
// use them: one outer loop, counter-clockwise, and the holes inside it, clockwise, in the
// profile's plane (x, y). A parameterized profile is centred on its extent.
#pragma once

#include <array>
#include <vector>

#include "class_entries.h"

namespace standin {

typedef std::array<double, 2> Point2;
typedef std::vector<Point2> Loop;

struct Outline {
    Loop outer;
    std::vector<Loop> holes;
};

// The outline of a profile object; NotSupportedException naming `member` for a profile whose
// outline the library does not compute (a text, a profile drawn by a curve the library cannot
// follow).
Outline profile_outline(const ClassState& profile, const ClassInfo& caller, const char* member);

// The number of segments of a round outline (a circle, an ellipse): a multiple of four, so that
// the outline touches its extent on both axes.
constexpr int kRoundSegments = 32;

}  // namespace standin
