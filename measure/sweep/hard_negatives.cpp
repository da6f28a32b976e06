/*
 * Makes look-alikes as MarkerPatterns: one function of the plane point (u, v) for the marker's
 * square and one, or none, for the sheet round it, each giving a level as a fraction of paper.
 * Geometric shapes are formulas worked out at the point, while printed text is drawn once into a
 * raster and then sampled. hardNegatives gathers them into one named list; its seed decides the
 * rivals' ids and the text, and the geometric shapes do not depend on it.
 */
#include "hard_negatives.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "marker_patterns.h"
#include "print_ink.h"

namespace ostrel::sweep {

namespace {

constexpr double white = 1.0, black = designBlack;

bool inSquare(double u, double v) { return u >= 0 && u <= 1 && v >= 0 && v <= 1; }

// Along one axis of [0, 1]: whether t lies on the border `frame` wide or on
// one of the bars `bar` wide between `cells` equal panes.
bool onGridLine(double t, int cells, double frame, double bar) {
  // Testing the frame first means that into is not negative below, so the cast to int rounds down.
  if (t < frame || t > 1 - frame) return true;
  // For windowPattern(2, 0.08, 0.05) a pane is (1 - 0.16 - 0.05) / 2 = 0.395 and the period 0.445,
  // so the bar runs from 0.475 to 0.525. At t = 0.5, into is 0.42 and k is 0; 0.42 exceeds 0.395,
  // hence a bar. The test k < cells - 1 keeps a bar from following the last pane.
  const double pane = (1 - 2 * frame - (cells - 1) * bar) / cells;
  const double into = t - frame;
  const double period = pane + bar;
  const int k = static_cast<int>(into / period);
  return k < cells - 1 && into - k * period > pane;
}

// A grey raster over the plane square [lo, hi]^2, sampled bilinearly.
struct PlaneRaster {
  cv::Mat grey;  // CV_32F, 0..1
  double lo, hi;

  double at(double u, double v) const {
    const int n = grey.cols;
    // The half pixel puts samples at pixel centres: with 1800 pixels over [-1, 2], u = 0 gives x =
    // 599.5, midway between pixels 599 and 600. Only cols is used, so the raster must be square.
    const double x = (u - lo) / (hi - lo) * n - 0.5, y = (v - lo) / (hi - lo) * n - 0.5;
    if (x < 0 || y < 0 || x > n - 1 || y > n - 1) return white;
    // At x = n - 1 exactly the index is held at n - 2 and sx becomes 1, so that ix + 1 still lies
    // in the raster.
    const int ix = std::min(static_cast<int>(x), n - 2), iy = std::min(static_cast<int>(y), n - 2);
    const double sx = x - ix, sy = y - iy;
    auto g = [&](int cx, int cy) { return static_cast<double>(grey.at<float>(cy, cx)); };
    const double top = g(ix, iy) + sx * (g(ix + 1, iy) - g(ix, iy));
    const double bottom = g(ix, iy + 1) + sx * (g(ix + 1, iy + 1) - g(ix, iy + 1));
    return top + sy * (bottom - top);
  }
};

std::string randomWord(render::Random &random) {
  const int length = 1 + static_cast<int>(random.uniform(0, 9));
  std::string w;
  for (int i = 0; i < length; ++i) {
    const bool upper = i == 0 && random.uniform() < 0.3;
    w += static_cast<char>((upper ? 'A' : 'a') + random.next() % 26);
  }
  if (random.uniform() < 0.15) w += random.uniform() < 0.5 ? "," : ".";
  return w;
}

}  // namespace

MarkerPattern blackSquare() {
  return {[](double, double) { return black; }, nullptr};
}

// The function does not test for the square itself: a point beyond it also comes out black, so it
// serves only as the inside pattern.
MarkerPattern pictureFrame(double width) {
  return {[width](double u, double v) {
            const bool inner = u > width && u < 1 - width && v > width && v < 1 - width;
            return inner ? white : black;
          },
          nullptr};
}

// The same shape as pictureFrame(0.25), white between 0.25 and 0.75 on both axes, but with a
// border level of the caller's choice.
MarkerPattern ringWithoutDot(double level) {
  const double t = 0.25;
  return {[t, level](double u, double v) {
            const bool inner = u > t && u < 1 - t && v > t && v < 1 - t;
            return inner ? white : level;
          },
          nullptr};
}

MarkerPattern windowPattern(int panes, double frame, double bar) {
  return {[=](double u, double v) {
            return onGridLine(u, panes, frame, bar) || onGridLine(v, panes, frame, bar) ? black
                                                                                        : white;
          },
          nullptr};
}

MarkerPattern tilesPattern(int count, double grout) {
  const double tileLevel = 0.9, groutLevel = 0.3;
  auto tiles = [=](double u, double v) {
    // Grout lines centred on multiples of 1 / count, so that the square's
    // outline runs along grout.
    auto onGrout = [&](double t) {
      // With count 3 and grout 0.04, lines are centred on 0, 1/3, 2/3 and 1 and reach 0.02 to each
      // side. Rounding to the nearest line works for negative t too, which lets one function serve
      // square and sheet.
      const double s = t * count;
      return std::abs(s - std::round(s)) * (1.0 / count) < grout / 2;
    };
    return onGrout(u) || onGrout(v) ? groutLevel : tileLevel;
  };
  return {tiles, tiles};
}

MarkerPattern checkerboardPattern(int count) {
  return {[count](double u, double v) {
            // The clamp matters at u = 1, where u * 4 gives cell 4; it is put back into cell 3.
            const int cu = std::clamp(static_cast<int>(u * count), 0, count - 1);
            const int cv = std::clamp(static_cast<int>(v * count), 0, count - 1);
            return (cu + cv) % 2 == 0 ? black : white;
          },
          nullptr};
}

MarkerPattern printedText(std::uint64_t seed) {
  render::Random random(seed);
  // The lambda below holds this shared_ptr, so copies of the pattern share one large raster, which
  // lives as long as the last of them.
  auto raster = std::make_shared<PlaneRaster>();
  raster->lo = -1.0, raster->hi = 2.0;
  const int n = 1800;  // 600 pixels per side
  cv::Mat page(n, n, CV_8UC1, cv::Scalar(255));
  const int fonts[] = {cv::FONT_HERSHEY_SIMPLEX, cv::FONT_HERSHEY_DUPLEX, cv::FONT_HERSHEY_COMPLEX,
                       cv::FONT_HERSHEY_TRIPLEX, cv::FONT_HERSHEY_PLAIN};
  int y = 20;
  while (y < n - 10) {
    // A heading now and then, body text otherwise.
    const bool heading = random.uniform() < 0.12;
    const double scale = heading ? random.uniform(1.6, 2.6) : random.uniform(0.8, 1.3);
    const int font = fonts[random.next() % std::size(fonts)];
    const int thickness = heading ? 3 : (random.uniform() < 0.5 ? 1 : 2);
    int baseline = 0;
    const int height = cv::getTextSize("Ag", font, scale, thickness, &baseline).height;
    // putText takes the baseline's position, so y moves down by the line's height before the line
    // is drawn. The last line and the last word of a row may run over the page's edge, where
    // OpenCV clips them.
    y += height + baseline + static_cast<int>(random.uniform(4, 12));
    int x = static_cast<int>(random.uniform(10, 40));
    while (x < n - 20) {
      const std::string word = randomWord(random);
      const int width = cv::getTextSize(word, font, scale, thickness, &baseline).width;
      cv::putText(page, word, {x, y}, font, scale, cv::Scalar(0), thickness, cv::LINE_AA);
      x += width + static_cast<int>(random.uniform(10, 20) * scale);
    }
    if (random.uniform() < 0.15) y += height;  // a paragraph's gap
  }
  // Black ink on paper: 255 -> 1, 0 -> designBlack.
  page.convertTo(raster->grey, CV_32F, (1.0 - black) / 255.0, black);
  auto text = [raster](double u, double v) { return raster->at(u, v); };
  return {text, text};
}

MarkerPattern rivalsBeside(int arucoId, int apriltagId) {
  const MarkerPattern own = ostrelPattern();
  const MarkerPattern aruco = arucoPattern(arucoId), apriltag = apriltagPattern(apriltagId);
  MarkerPattern p;
  p.inside = own.inside;
  // A rival's square is shifted back to [0, 1]^2 before its pattern is asked: u = 2 becomes 0.5
  // for the ArUco marker and u = -1 becomes 0.5 for the AprilTag. The rest of the sheet stays with
  // this marker's own outside pattern.
  p.outside = [own, aruco, apriltag](double u, double v) {
    if (inSquare(u - 1.5, v)) return aruco.inside(u - 1.5, v);
    if (inSquare(u + 1.5, v)) return apriltag.inside(u + 1.5, v);
    return own.outside(u, v);
  };
  return p;
}

std::vector<HardNegative> hardNegatives(std::uint64_t seed) {
  render::Random random(seed);
  // The ids are drawn before the text's seed, so another draw added between them would change the
  // text for a given seed. Both ids are used twice, alone and beside this marker.
  const int aruco = static_cast<int>(random.next() % 50);
  const int apriltag = static_cast<int>(random.next() % 587);
  // The names are keys: buildFamilies copies them into HardKnobs::negative, so they must stay
  // unique. The three flags after a pattern are withOwnMarker, holdsAruco and holdsApriltag, and
  // are false where left out.
  std::vector<HardNegative> out{
      {"ArUco 4x4 alone", arucoPattern(aruco), false, true, false},
      {"AprilTag 36h11 alone", apriltagPattern(apriltag), false, false, true},
      {"black square", blackSquare()},
      {"picture frame 5 %", pictureFrame(0.05)},
      {"picture frame 12 %", pictureFrame(0.12)},
      {"black ring 25 % (this marker's proportions, no dot)", pictureFrame(0.25)},
      {"picture frame 35 %", pictureFrame(0.35)},
      {"grey ring without dot", ringWithoutDot(designRing())},
      {"window 2x2", windowPattern(2, 0.08, 0.05)},
      {"window 3x3", windowPattern(3, 0.06, 0.04)},
      {"tiles 3x3", tilesPattern(3, 0.04)},
      {"tiles 5x5", tilesPattern(5, 0.03)},
      {"checkerboard 4x4", checkerboardPattern(4)},
      {"checkerboard 8x8", checkerboardPattern(8)},
      {"printed text", printedText(random.next())},
  };
  out.push_back(
      {"this marker beside ArUco and AprilTag", rivalsBeside(aruco, apriltag), true, true, true});
  return out;
}

}  // namespace ostrel::sweep
