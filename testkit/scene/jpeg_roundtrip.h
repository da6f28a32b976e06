// A frame through JPEG compression and back, as a camera or a web stream
// delivers it: the tools' own JPEG writer and reader (tools/imageio), on a
// buffer in memory.
#pragma once

#include "render.h"

namespace ostrel::scene {

// Compresses `frame` at `quality` (1..100) and decodes it in its place. A
// frame that does not survive the trip ends the program with the reason on
// stderr: a measurement on any other frame would not be the one asked for.
void jpegRoundTrip(render::Frame &frame, int quality);

}  // namespace ostrel::scene
