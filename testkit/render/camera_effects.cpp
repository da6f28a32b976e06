// The camera's chain, stage by stage in the camera's own order.
#include "camera_effects.h"

namespace ostrel::render {

// The blurs come before the noise, which they would otherwise smooth away. Wobble, noise and local
// tone are called whatever their settings; the other stages are skipped at their neutral values.
void applyCamera(Image &image, const CameraEffects &c) {
  applyWobble(image, c.wobble);
  if (c.motionLength > 0.0) applyMotionBlur(image, c.motionLength, c.motionAngleDeg);
  if (c.defocusRadius > 0.0) applyDefocusDisc(image, c.defocusRadius);
  if (c.defocusSigma > 0.0) applyGaussianBlur(image, c.defocusSigma);
  applySensorNoise(image, c.noise);
  if (c.gain != 1.0) applyGain(image, c.gain);
  applyLocalTone(image, c.localTone);
  if (c.gamma != 1.0) applyPowerLaw(image, c.gamma);
  if (c.sCurve > 0.0) applySCurve(image, c.sCurve, c.sCurvePivot);
}

void applyCamera(Frame &frame, const CameraEffects &camera) {
  // Stages pass the Image along, so the gain does not amplify rounding steps.
  Image image = toImage(frame);
  applyCamera(image, camera);
  frame = toFrame(image);
}

}  // namespace ostrel::render
