// The AprilTag detector with its default settings (tag36h11, decimation 2)
// on one thread. It takes a grey image; the conversion, which a host would
// add, is made once per frame and not timed.
#include <apriltag/apriltag.h>
#include <apriltag/tag36h11.h>

#include <map>
#include <memory>
#include <vector>

#include "comparisons.h"

namespace ostrel::bench {

namespace {

struct Detector {
  apriltag_detector_t *detector = apriltag_detector_create();
  apriltag_family_t *family = tag36h11_create();
  std::map<const render::Frame *, std::vector<std::uint8_t>> grays;
  Detector() {
    apriltag_detector_add_family(detector, family);
    detector->nthreads = 1;
  }
  ~Detector() {
    apriltag_detector_destroy(detector);
    tag36h11_destroy(family);
  }
  // The grey image of each frame, made once, outside the timing.
  std::vector<std::uint8_t> &grayOf(const render::Frame &f) {
    std::vector<std::uint8_t> &gray = grays[&f];
    if (gray.empty()) {
      gray.resize(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
      for (std::size_t i = 0; i < gray.size(); ++i) {
        const std::uint8_t *p = f.data() + 3 * i;
        gray[i] = static_cast<std::uint8_t>((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8);
      }
    }
    return gray;
  }
  Detector(const Detector &) = delete;
  Detector &operator=(const Detector &) = delete;
};

}  // namespace

void addAprilTagComparison(std::vector<Comparison> &out) {
  out.push_back({"apriltag", [](int, int) -> FrameRunner {
                   auto d = std::make_shared<Detector>();
                   return [d](const render::Frame &f) {
                     image_u8_t image{f.width, f.height, f.width, d->grayOf(f).data()};
                     zarray_t *found = apriltag_detector_detect(d->detector, &image);
                     apriltag_detections_destroy(found);
                   };
                 }});
}

}  // namespace ostrel::bench
