// A frame through JPEG compression and back, as a camera or a web stream
// delivers it (libjpeg-turbo, in memory).
#pragma once

#include "render.h"

namespace ostrel::sweep {

void jpegRoundTrip(render::Frame &frame, int quality);

}  // namespace ostrel::sweep
