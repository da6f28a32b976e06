// What a camera does to the light of a scene, as one chain in the order a
// camera applies it:
//   scene radiance (the drawn frame, linear in light)
//   -> optics: rolling-shutter wobble, motion blur, defocus (disc, Gaussian)
//   -> sensor noise (shot + read, following the signal)
//   -> gain (amplifies signal and noise alike)
//   -> local tone mapping, then the global tone curve (power law, S-curve)
//   -> rounding to bytes (and JPEG, which the caller applies to the frame).
// Noise enters before the tone curve, so a curve that lifts the shadows
// lifts their noise too, as in a real camera's dim frames.
#pragma once

#include "image_plane.h"
#include "optics.h"
#include "rolling_shutter.h"
#include "sensor_noise.h"
#include "tone_rendering.h"

namespace ostrel::render {

struct CameraEffects {
  Wobble wobble;              // resampling of the frame (a scene drawer can do
                              // it exactly instead: rolling_shutter.h)
  double motionLength = 0.0;  // pixels, 0: none
  double motionAngleDeg = 0.0;
  double defocusRadius = 0.0;  // disc, pixels
  double defocusSigma = 0.0;   // Gaussian, pixels
  SensorNoise noise;
  double gain = 1.0;
  LocalTone localTone{60.0, 0.0};  // strength 0: none
  double gamma = 1.0;              // power law; 1: none
  double sCurve = 0.0;             // S-curve strength; 0: none
  double sCurvePivot = 0.5;
};

void applyCamera(Image &image, const CameraEffects &camera);
// The same on a byte frame, rounding once at the end.
void applyCamera(Frame &frame, const CameraEffects &camera);

}  // namespace ostrel::render
