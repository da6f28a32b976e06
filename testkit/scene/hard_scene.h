// Camera scenes through a fuller camera than the standard sweep's: a lens
// that bends straight lines, a rolling shutter that wobbles them, something
// in front of the marker, and the camera's tone rendering and sensor noise.
// A hard scene is a camera scene (scene.h: frame size, pose, backdrop, paper,
// JPEG) with these added, drawn in the order a camera forms its picture:
//
//   each sample of a sensor pixel
//     -> rolling-shutter wobble (wobbleToStill): where the still picture is
//     -> lens (undistortion): the ideal pinhole ray it sees
//     -> the marker's plane (u, v), the pattern there times the paper's level,
//        or the backdrop; the occluder over it (in ideal image coordinates:
//        it is in front of the sheet, seen through the same lens)
//   then the light's gradient over the frame, the lens's own softness (the
//   standard sweep's blur), the camera chain (render::applyCamera: motion
//   blur, defocus, sensor noise, gain, local tone, tone curve) and the
//   rounding to bytes once at its end; JPEG last.
//
// The marker's true corners go the other way: project the plane corner,
// distort it, then wobbleToSensor (sensorPoint).
//
// One scene is drawn with several patterns at once (this library's marker
// and its rivals'): every pixel's geometry, backdrop and occluder are the
// same for all of them, only the printed pattern differs.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "camera_effects.h"
#include "lens_distortion.h"
#include "occluders.h"
#include "rolling_shutter.h"
#include "scene.h"

namespace ostrel::scene {

// A rectangle of the marker's plane, in sides: [uLow, uHigh] x [vLow, vHigh].
struct PlaneRect {
  double uLow = 0.0, uHigh = 0.0, vLow = 0.0, vHigh = 0.0;
  bool empty() const { return uLow >= uHigh || vLow >= vHigh; }
};

struct HardScene {
  // Frame size, pose, backdrop, paper, JPEG and supersampling; of its
  // effects the light's gradient and the blur (the lens's own softness).
  // Its noise is not used: the sensor's noise is camera.noise.
  CameraScene base;
  // The lens (truth corners are distorted with it) and its undistortion
  // grid for this frame size (null: no distortion). Where no ray reaches
  // the sensor the frame is dark.
  render::LensModel lens;
  std::shared_ptr<const render::UndistortionGrid> undistortion;
  render::Wobble wobble;                     // drawn exactly per sample
  std::optional<render::Occluder> occluder;  // in ideal image coordinates
  render::CameraEffects camera;              // its own wobble is not used
  // The sheet where a backdrop shows round it (desk, photo); empty: the
  // camera scene's own (photo: a quarter side round the square; desk:
  // base.sheetMargin). A paper backdrop is sheet everywhere.
  PlaneRect sheet;
  // The backdrop's picture (base.photo, or the desk's texture drawn this
  // size) and the ideal image point of its pixel (0, 0): a lens or a
  // rolling shutter sees beyond the frame's own rectangle. 0: the frame's.
  int backdropWidth = 0, backdropHeight = 0;
  render::PointF backdropOrigin;
  // The light on the backdrop as a share of its picture's: a dim scene is
  // dim beyond the sheet too.
  double backdropLight = 1.0;
};

// The rectangle of the ideal image the scene's sensor sees (through its
// rolling shutter and lens), whole pixels: where its backdrop must reach.
struct IdealBounds {
  render::PointF origin;
  int width = 0, height = 0;
};
IdealBounds idealBounds(const HardScene &scene);

// The sensor position of plane point (u, v): project, distort, wobble.
render::PointF sensorPoint(const PinholeCamera &camera, const HardScene &scene, double u, double v);

// The scene drawn with each of `patterns`: one frame per pattern, in order.
std::vector<render::Frame> drawHardScene(const PinholeCamera &camera, const HardScene &scene,
                                         const std::vector<const MarkerPattern *> &patterns);

}  // namespace ostrel::scene
