// A host of the shipped shared library, as small as a real one: it loads
// frames, calls the three functions in the right order and in wrong ones,
// and checks every answer. Run under valgrind by scripts/checks.d/valgrind.sh
// so that every read, write and allocation of the library as shipped is
// checked. Exit status 0 when every answer was as expected.
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ostrel/ostrel.h"
#include "render.h"
#include "support/untouched_outputs.h"

namespace {

int failures = 0;

void expect(bool ok, const char *what) {
  if (!ok) {
    std::fprintf(stderr, "api driver: %s\n", what);
    ++failures;
  }
}

using Outputs = ostrel::test::PresetCorners;

ostrel::render::Frame marker(int width, int height, double rotation) {
  ostrel::render::MarkerParams p;
  p.width = width, p.height = height;
  p.centerX = width / 2.0, p.centerY = height / 2.0;
  p.size = height * 0.6;
  p.rotationDeg = rotation;
  p.effects.noiseSigma = 2;
  return ostrel::render::renderMarker(p).frame;
}

}  // namespace

int main() {
  const ostrel::render::Frame small = marker(160, 120, 10);
  const ostrel::render::Frame large = marker(320, 240, -20);
  Outputs out;

  // Wrong calls before set-up.
  expect(findPattern(out.x.data(), out.y.data(), small.data(), 160, 120) == 0,
         "call before initOstrel");
  finishOstrel();

  // A normal session.
  initOstrel(160, 120);
  for (int i = 0; i < 20; ++i) {
    Outputs o;
    const bool found = findPattern(o.x.data(), o.y.data(), small.data(), 160, 120) == 1;
    expect(found, "marker not found");
    for (int k = 0; k < 8 && found; ++k)
      expect(o.x[k] >= 0 && o.x[k] < 160 && o.y[k] >= 0 && o.y[k] < 120,
             "corner outside the frame");
  }
  expect(findPattern(out.x.data(), out.y.data(), large.data(), 320, 240) == 0,
         "other size accepted");
  expect(findPattern(nullptr, out.y.data(), small.data(), 160, 120) == 0, "null output accepted");
  expect(findPattern(out.x.data(), out.y.data(), nullptr, 160, 120) == 0, "null frame accepted");

  // Set-up again without tear-down, for another size, then tiny and wrong sizes.
  initOstrel(320, 240);
  expect(findPattern(out.x.data(), out.y.data(), large.data(), 320, 240) == 1,
         "marker not found after re-initialisation");
  out = Outputs();
  for (const std::array<std::int32_t, 2> size :
       {std::array<std::int32_t, 2>{1, 1}, {3, 700}, {0, 5}, {-8, 8}, {70000, 2}, {40000, 40000}}) {
    initOstrel(size[0], size[1]);
    const std::vector<std::uint8_t> frame(
        size[0] > 0 && size[1] > 0 && size[0] < 4096 ? std::size_t(size[0]) * size[1] * 3 : 3, 77);
    expect(findPattern(out.x.data(), out.y.data(), frame.data(), size[0], size[1]) == 0,
           "a frame without a marker answered 1");
  }
  expect(out.untouched(), "outputs written on result 0");
  finishOstrel();
  finishOstrel();
  expect(findPattern(out.x.data(), out.y.data(), small.data(), 160, 120) == 0,
         "call after finishOstrel");

  std::printf("api driver: %s\n", failures == 0 ? "all answers as expected" : "FAILED");
  return failures == 0 ? 0 : 1;
}
