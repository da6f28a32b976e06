// Real photographs for backgrounds and marker-free frames, read at run time
// from a folder (Debian's scikit-image data by default): nothing of them is
// kept in this repository.
#pragma once

#include <string>
#include <vector>

#include "render.h"

namespace ostrel::scene {

inline constexpr const char *defaultPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data";

// The photographs of the folder that are camera pictures (not the
// package's synthetic test patterns); empty when the folder is missing.
std::vector<render::Frame> loadPhotos(const std::string &folder);

// A width x height view of a photograph: scaled to cover the frame (and up
// to 1.6 times more), a random part of it, resampled bilinearly.
render::Frame cropPhoto(const render::Frame &photo, int width, int height, render::Random &random);

}  // namespace ostrel::scene
