// OpenCV, single-threaded: the usual edge chain (grey, 5 x 5 Gaussian blur,
// Canny) and the ArUco marker detector with its default parameters.
#include <memory>
#include <opencv2/aruco.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "comparisons.h"

namespace ostrel::bench {

namespace {

// Puts a Mat header on the frame's own pixels without copying them, so the result is valid only
// while the frame lives. The constructor wants a mutable pointer, hence the cast; callers must use
// the Mat as input only.
cv::Mat wrap(const render::Frame &f) {
  return cv::Mat(f.height, f.width, CV_8UC3, const_cast<std::uint8_t *>(f.data()));
}

}  // namespace

void addOpenCvComparisons(std::vector<Comparison> &out) {
  // This setting is global to OpenCV, so one call covers all the entries below.
  cv::setNumThreads(1);
  out.push_back({"opencv_gray_blur_canny", [](int width, int height) -> FrameRunner {
                   struct Mats {
                     cv::Mat gray, blurred, edges;
                   };
                   // std::function needs a copyable callable; with a shared pointer, copies of the
                   // runner share one set of images, which OpenCV reuses while size and type stay
                   // the same.
                   auto m = std::make_shared<Mats>();
                   m->gray.create(height, width, CV_8UC1);
                   return [m](const render::Frame &f) {
                     cv::cvtColor(wrap(f), m->gray, cv::COLOR_RGB2GRAY);
                     // With sigma 0 OpenCV derives it from the kernel: 0.3 * ((5 - 1) * 0.5 - 1) +
                     // 0.8 = 1.1.
                     cv::GaussianBlur(m->gray, m->blurred, cv::Size(5, 5), 0);
                     cv::Canny(m->blurred, m->edges, 50, 150);
                   };
                 }});
  // The first step of the chain alone: what reading and converting the frame
  // costs.
  out.push_back({"opencv_gray", [](int width, int height) -> FrameRunner {
                   auto gray = std::make_shared<cv::Mat>(height, width, CV_8UC1);
                   return [gray](const render::Frame &f) {
                     cv::cvtColor(wrap(f), *gray, cv::COLOR_RGB2GRAY);
                   };
                 }});
  out.push_back({"opencv_aruco", [](int, int) -> FrameRunner {
                   struct Detector {
                     cv::Ptr<cv::aruco::Dictionary> dictionary =
                         cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_50);
                     cv::Ptr<cv::aruco::DetectorParameters> parameters =
                         cv::aruco::DetectorParameters::create();
                     std::vector<std::vector<cv::Point2f>> corners;
                     std::vector<int> ids;
                   };
                   // Dictionary and parameters are made here, once per prepare call, so the runner
                   // times detection alone.
                   auto d = std::make_shared<Detector>();
                   return [d](const render::Frame &f) {
                     cv::aruco::detectMarkers(wrap(f), d->dictionary, d->corners, d->ids,
                                              d->parameters);
                   };
                 }});
}

}  // namespace ostrel::bench
