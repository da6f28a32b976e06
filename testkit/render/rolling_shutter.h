// Rolling-shutter wobble. Most phone and web cameras read their sensor a
// row at a time, top to bottom, over several milliseconds; a hand's tremor
// during the readout moves the picture between one row and the next, so
// straight lines come out wavy. Modelled as a sinusoidal shift of the
// picture with the row: row y shows the still picture displaced by
// offset(y) = (ax sin(2 pi y / period + phaseX), ay sin(2 pi y / period + phaseY)).
#pragma once

#include "image_plane.h"

namespace ostrel::render {

struct Wobble {
  double amplitudeX = 0.0;  // pixels
  double amplitudeY = 0.0;  // pixels
  double period = 240.0;    // rows per cycle
  double phaseX = 0.0;      // radians
  double phaseY = 0.0;
};

// A wobble of overall amplitude `amplitude` pixels in a random direction
// (split between x and y), with a random period of 0.4 to 1.5 frame heights
// and random phases.
Wobble randomWobble(double amplitude, int frameHeight, Random &random);

// The displacement of the picture seen by sensor row `row`.
PointF wobbleOffset(const Wobble &w, double row);

// Where in the still picture the sensor point `sensor` looks:
// sensor - offset(sensor.y). What a scene drawer samples for a sensor pixel.
PointF wobbleToStill(const Wobble &w, PointF sensor);

// The sensor point that shows still-picture point `still`: q with
// q - offset(q.y) = still, by fixed-point iteration on q.y (a contraction
// while 2 pi amplitudeY / period < 1, which randomWobble's periods keep far
// from). Where the true corners of a wobbled marker lie.
PointF wobbleToSensor(const Wobble &w, PointF still);

// Resamples a frame as the wobbling camera would have read it: every pixel
// takes the still frame's value at wobbleToStill, bilinearly.
void applyWobble(Image &image, const Wobble &w);

}  // namespace ostrel::render
