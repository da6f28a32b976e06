/*
 * Turns one family scene into frames that differ only in the marker shown, so that detectors can
 * be compared on the same view. The test kit path hands its patterns to a single draw call; the
 * OpenCV path fills one scene description, then draws it once per kind with a different sheet.
 * Both take the ids from the scene's single idDraw.
 */
#include "family_renderers.h"

#include <algorithm>
#include <cmath>

#include "opencv_scene.h"
#include "sweep_judge.h"

namespace ostrel::sweep {

namespace {

// SceneFrames::of indexes frames by the enumerator's value, so this order must match MarkerKind's.
constexpr MarkerKind kinds[] = {MarkerKind::ostrel, MarkerKind::aruco, MarkerKind::apriltag};

SceneFrames drawWithTestKit(const LevelSetup &setup, const FamilyScene &fs) {
  std::vector<scene::MarkerPattern> patterns;
  if (setup.negative) {
    patterns.push_back(setup.negative->pattern);
  } else {
    const PrintInk ink = printInkFor(setup.knobs);
    for (const MarkerKind kind : kinds) {
      patterns.push_back(printedPattern(kind, idOf(kind, fs.idDraw), ink));
    }
  }
  // Addresses are taken only once patterns is full, since a push_back that reallocates would leave
  // earlier pointers dangling.
  std::vector<const scene::MarkerPattern *> pointers;
  for (const scene::MarkerPattern &p : patterns) pointers.push_back(&p);
  return {scene::drawHardScene(setup.camera, fs.scene, pointers)};
}

cv::Mat floatPicture(const render::Frame &f) {
  // This Mat only borrows the frame's bytes and is only read; convertTo allocates the result,
  // which may therefore outlive a temporary frame.
  cv::Mat bytes(f.height, f.width, CV_8UC3, const_cast<std::uint8_t *>(f.data()));
  cv::Mat out;
  bytes.convertTo(out, CV_32FC3);
  return out;
}

SceneFrames drawWithOpenCv(const LevelSetup &setup, const FamilyScene &fs) {
  const scene::CameraScene &b = fs.scene.base;
  OpenCvScene s;
  s.width = b.width, s.height = b.height;
  // The corners go round the square, so neighbours in the list share a side and the loop below
  // measures no diagonal.
  s.corners = {
      scene::project(setup.camera, b.pose, 0, 0), scene::project(setup.camera, b.pose, 0, 1),
      scene::project(setup.camera, b.pose, 1, 1), scene::project(setup.camera, b.pose, 1, 0)};
  s.paper = b.paper;
  // The sheet's picture: paper beyond it on a paper backdrop, the desk's
  // or the photograph's picture otherwise (margins in 120ths of a side, so
  // that the square's edges fall on the picture's pixel borders).
  double margin = 0.5;
  if (b.backdrop == scene::Backdrop::paper) {
    s.backdropImage = cv::Mat(b.height, b.width, CV_32FC3, cv::Scalar::all(b.paper));
  } else if (b.backdrop == scene::Backdrop::desk) {
    s.backdropImage = floatPicture(scene::deskTexture(b.desk, b.width, b.height));
    margin = std::round(b.sheetMargin * 120) / 120;
  } else {
    s.backdropImage = floatPicture(*b.photo);
    margin = 0.25;
  }
  // A paper backdrop is filled from b.paper, which already carries the dimming; scaling it too
  // would dim it twice.
  if (b.backdrop != scene::Backdrop::paper) {
    s.backdropImage.convertTo(s.backdropImage, -1, fs.scene.backdropLight);
  }
  s.supersample = 4;
  s.blurSigma = b.effects.blurSigma;
  s.seed = fs.scene.camera.noise.seed;
  s.jpegQuality = b.jpegQuality;
  s.occluder = fs.scene.occluder;
  s.lightGradient = b.effects.lightGradient, s.lightAngleDeg = b.effects.lightAngleDeg;
  s.camera = fs.scene.camera;
  // Enough sheet pixels for the warp's resolution along the longest side.
  double longest = 0;
  for (int i = 0; i < 4; ++i) {
    const render::PointF p = s.corners[i], q = s.corners[(i + 1) % 4];
    longest = std::max(longest, std::hypot(q.x - p.x, q.y - p.y));
  }
  // Rounding up to a multiple of 120 keeps margins in 120ths on whole pixels: a longest side of
  // 100 gives 500 / 120, rounded up to 5, so n = 600. Sides above 216 reach the 1200 cap.
  const int n = std::clamp(120 * static_cast<int>(std::ceil(s.supersample * longest * 1.25 / 120)),
                           240, 1200);
  const PrintInk ink = printInkFor(setup.knobs);
  SceneFrames out;
  for (const MarkerKind kind : kinds) {
    const SheetPicture sheet =
        kind == MarkerKind::ostrel
            ? ostrelSheet(n, margin, ink)
            : patternSheet(printedPattern(kind, idOf(kind, fs.idDraw), ink), n, margin);
    out.frames.push_back(drawOpenCvScene(s, sheet));
  }
  return out;
}

}  // namespace

// drawFamilyScene does not check this itself, so ask before choosing the OpenCV renderer.
bool opencvDraws(const HardKnobs &k) {
  return k.k1 == 0.0 && k.wobble == 0.0 && k.frameWidth == scene::frameWidth &&
         k.frameHeight == scene::frameHeight && k.negative.empty();
}

SceneFrames drawFamilyScene(Renderer renderer, const LevelSetup &setup, const FamilyScene &fs) {
  return renderer == Renderer::testkit ? drawWithTestKit(setup, fs) : drawWithOpenCv(setup, fs);
}

}  // namespace ostrel::sweep
