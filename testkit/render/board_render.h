// Camera frames of a printed board of id markers whose truth is known: the
// board's page (its markers placed as a board layout says, drawn from the
// printed design) seen by a camera with lens distortion, over a backdrop,
// with cards hiding some markers, then the camera's blur, noise and uneven
// light (scene/jpeg_roundtrip.h adds JPEG). The calibration's and the board pose's tests and
// measurements draw their views here; the layout is the one ostrel-marker
// --board writes (board.json), in the board's unit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "lens_distortion.h"
#include "render.h"

namespace ostrel::render {

// One marker of the board: its id, the centre of its outer square and its
// outer side, in the board's plane (x right, y down as printed).
struct BoardMarkerPlace {
  int id = 0;
  double x = 0, y = 0, side = 0;
};

// The printed page: [0, width] x [0, height] in the board's unit.
struct BoardPage {
  double width = 0, height = 0;
  std::vector<BoardMarkerPlace> markers;
};

// A camera with the five-coefficient lens of lens_distortion.h.
struct BoardCamera {
  int width = 640, height = 480;
  LensModel lens;
};

// Board coordinates (x, y, 0) to camera coordinates: rotation (row-major)
// times the point plus translation, in the board's unit.
struct BoardPose {
  std::array<double, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<double, 3> translation{0, 0, 1};
};

// A card lying on the board, hiding what is under it: a rectangle of the
// board's plane.
struct Card {
  double left = 0, top = 0, right = 0, bottom = 0;
  double grey = 0.45;  // its shade as a part of the paper's
};

struct BoardShot {
  BoardPose pose;
  std::vector<Card> cards;
  double paper = 235;    // the paper's grey level under this light
  double backdrop = 90;  // the grey level round the page
  Effects effects;
  int jpegQuality = 0;  // 0: none
  int supersample = 3;
};

// Draws views of one page with one camera; the camera's undistortion grid
// is built once.
class BoardRenderer {
 public:
  BoardRenderer(BoardCamera camera, BoardPage page);
  Frame draw(const BoardShot &shot) const;
  const BoardCamera &camera() const { return camera_; }
  const BoardPage &page() const { return page_; }

 private:
  BoardCamera camera_;
  BoardPage page_;
  UndistortionGrid grid_;
};

// The pixel where board point (x, y) appears, through the lens; nothing
// when it lies behind the camera.
std::optional<PointF> projectBoardPoint(const BoardCamera &camera, const BoardPose &pose, double x,
                                        double y);

// A marker's eight corners in the frame (outer four from the corner by the
// dot, counter-clockwise on the image as the detector gives them, then the
// inner four): nothing when one lies behind the camera.
std::optional<std::array<PointF, 8>> markerCornersInFrame(const BoardCamera &camera,
                                                          const BoardPose &pose,
                                                          const BoardMarkerPlace &marker);

// Whether the marker and the quiet zone the detector reads round it (and
// its dot) lie in the frame, a few pixels from its border.
bool markerInFrame(const BoardCamera &camera, const BoardPose &pose,
                   const BoardMarkerPlace &marker);

// Random views of the page: the board's normal tilted by tiltMin..tiltMax
// degrees against the optical axis about an axis of random direction, any
// turn within +-spin degrees of upright, the page's markers spanning
// fillMin..fillMax of the frame's width, centred on a random point of the
// middle `centreSpread` of the frame; every marker in the frame.
struct ViewRange {
  double tiltMinDeg = 10, tiltMaxDeg = 50;
  double spinDeg = 180;
  double fillMin = 0.4, fillMax = 0.8;
  double centreSpread = 0.6;
};
BoardPose randomBoardPose(const BoardCamera &camera, const BoardPage &page, const ViewRange &range,
                          Random &random);

// The rotation turning by `tiltDeg` about the board-plane axis at `axisDeg`
// (from the board's x axis), after a turn of `spinDeg` about the board's
// normal; the board faces the camera at tilt 0.
std::array<double, 9> boardRotation(double tiltDeg, double axisDeg, double spinDeg);

// Cards hiding the markers `hidden` (indices into the page's markers), each
// covering the marker and its quiet zone.
std::vector<Card> cardsOver(const BoardPage &page, const std::vector<int> &hidden);

}  // namespace ostrel::render
