// The marker as an SVG document, sized in millimetres for printing.
#pragma once

#include <string>

#include "core/marker_design.h"

namespace ostrel::marker {

// An SVG page of (side + 2 * margin) millimetres square holding the marker
// with an outer side of `side` millimetres.
std::string markerSvg(const MarkerDesign &design, double side, double margin);

}  // namespace ostrel::marker
