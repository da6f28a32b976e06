/*
 * Turns design greys into printed greys and wraps whole marker patterns so that their samples pass
 * through that mapping. The new pattern holds copies of the old functions, the ink and the screen,
 * so it can outlive its arguments.
 */
#include "print_ink.h"

#include <algorithm>
#include <cmath>

#include "core/marker_design.h"

namespace ostrel::sweep {

double designRing() { return markerDesign.ringGrey / 255.0; }

PrintInk ringInk(double level) { return {level, designBlack}; }

PrintInk fadedPrint(double level) { return {level, level}; }

// With ink {0.4, 0.2}, a design level of 0.03 is half of designBlack and prints at 0.1.
double printedLevel(double design, const PrintInk &ink) {
  const double ring = designRing();
  if (design <= designBlack) return design / designBlack * ink.black;
  if (design <= ring) {
    return ink.black + (design - designBlack) / (ring - designBlack) * (ink.ring - ink.black);
  }
  if (design >= 1.0) return design;
  return ink.ring + (design - ring) / (1.0 - ring) * (1.0 - ink.ring);
}

MarkerPattern inked(const MarkerPattern &pattern, const PrintInk &ink,
                    std::optional<render::Halftone> screen) {
  auto print = [ink, screen](double design, double u, double v) {
    const double level = printedLevel(design, ink);
    // Under fadedPrint the ring comes out equal to ink.black, so it stays solid even with a
    // screen.
    if (!screen || level <= ink.black || level >= 1.0) return level;
    return render::halftoneLevel(*screen, u, v, level, ink.black);
  };
  MarkerPattern out;
  if (pattern.inside) {
    out.inside = [inside = pattern.inside, print](double u, double v) {
      return print(inside(u, v), u, v);
    };
  }
  if (pattern.outside) {
    out.outside = [outside = pattern.outside, print](double u, double v) {
      const double mark = outside(u, v);
      // Negative means no mark here and must reach the sampler unchanged.
      return mark < 0 ? mark : print(mark, u, v);
    };
  }
  return out;
}

}  // namespace ostrel::sweep
