// A family scene's frames, one for every marker kind, drawn by either of
// the two renderers: the test kit's (hard_scene.h) or the one built on
// OpenCV alone (opencv_scene.h), which draws the families without lens
// distortion, rolling shutter, larger frames or hard negatives.
#pragma once

#include <vector>

#include "family_scenes.h"
#include "hard_tally.h"

namespace ostrel::sweep {

struct SceneFrames {
  // This library's marker, ArUco's and AprilTag's (MarkerKind's order);
  // a hard negative's one frame serves every detector.
  std::vector<render::Frame> frames;
  const render::Frame &of(MarkerKind kind) const {
    return frames.size() == 1 ? frames[0] : frames[static_cast<std::size_t>(kind)];
  }
};

// Whether the OpenCV renderer draws scenes with these knobs.
bool opencvDraws(const HardKnobs &knobs);

SceneFrames drawFamilyScene(Renderer renderer, const LevelSetup &setup, const FamilyScene &scene);

}  // namespace ostrel::sweep
