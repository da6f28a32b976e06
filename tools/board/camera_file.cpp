/*
 * Turns a finished calibration into one JSON object and reads such an object back into a camera.
 * The reader asks for less than the writer puts in: the four pinhole numbers are required,
 * distortion and frame size are optional, and the other keys are ignored. Reading from disk goes
 * through the same text parser, with the path put in front of its complaint. On failure the camera
 * stays at zeros and `problem` holds the sentence for the user.
 */
#include "camera_file.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace ostrel::board {

namespace {

using json = nlohmann::ordered_json;

// A missing key or a value of another type, such as the string "800", leaves `value` alone. A
// non-finite number is stored and still gives false, so callers must go by the result.
bool finiteNumber(const json &object, const char *key, double &value) {
  const auto at = object.find(key);
  if (at == object.end() || !at->is_number()) return false;
  value = at->get<double>();
  return std::isfinite(value);
}

}  // namespace

std::string cameraJson(const ostrel_calibration &c, int viewsGiven,
                       const std::vector<ViewNote> &leftOut, const std::string &board) {
  const ostrel_camera &k = c.camera;
  json notes = json::array();
  // The library makes an object of a brace list whose items are all pairs starting with a string,
  // so each note gets the keys "view" and "reason".
  for (const ViewNote &n : leftOut) notes.push_back({{"view", n.name}, {"reason", n.reason}});
  // The errors run fx, fy, cx, cy and then the distortion in its own order: e[4 + i] belongs to
  // distortion[i], so e[8] is k3's.
  const double *e = c.standard_errors;
  json out = {
      {"width", c.width},
      {"height", c.height},
      {"fx", k.fx},
      {"fy", k.fy},
      {"cx", k.cx},
      {"cy", k.cy},
      {"distortion",
       {k.distortion[0], k.distortion[1], k.distortion[2], k.distortion[3], k.distortion[4]}},
      {"rms", c.rms},
      {"views_used", c.views_used},
      {"views", viewsGiven},
      {"corners_used", c.corners_used},
      {"standard_errors",
       {{"fx", e[0]},
        {"fy", e[1]},
        {"cx", e[2]},
        {"cy", e[3]},
        {"k1", e[4]},
        {"k2", e[5]},
        {"p1", e[6]},
        {"p2", e[7]},
        {"k3", e[8]}}},
      {"k3_estimated", c.k3_estimated != 0},
      {"tangential_estimated", c.tangential_estimated != 0},
      {"coverage",
       {{"cells_covered", c.cells_covered},
        {"reach", c.reach},
        {"tilt_min_deg", c.tilt_min_deg},
        {"tilt_median_deg", c.tilt_median_deg},
        {"tilt_max_deg", c.tilt_max_deg},
        {"normal_spread_deg", c.normal_spread_deg},
        {"covers_frame", c.covers_frame != 0},
        {"tilts_enough", c.tilts_enough != 0}}},
      {"left_out", notes},
      {"board", board}};
  return out.dump(1) + "\n";
}

CameraFile parseCameraJson(const std::string &text) {
  CameraFile file;
  // With exceptions switched off, malformed text gives a discarded value instead of a throw.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    file.problem = "not a camera file: no JSON object (ostrel-calibrate --json writes one)";
    return file;
  }
  double fx = 0, fy = 0, cx = 0, cy = 0;
  if (!finiteNumber(doc, "fx", fx) || !finiteNumber(doc, "fy", fy) ||
      !finiteNumber(doc, "cx", cx) || !finiteNumber(doc, "cy", cy)) {
    file.problem = "not a camera file: it needs the numbers fx, fy, cx and cy";
    return file;
  }
  if (!(fx > 0 && fy > 0)) {
    file.problem = "the camera's focal lengths fx and fy must be above 0";
    return file;
  }
  // Coefficients the file does not give stay 0: a list of two sets k1 and k2 alone, and no list at
  // all means no distortion.
  ostrel_camera camera = {fx, fy, cx, cy, {0, 0, 0, 0, 0}};
  if (const auto k = doc.find("distortion"); k != doc.end()) {
    // The size test must come before the loop, which writes into an array of five.
    if (!k->is_array() || k->size() > 5) {
      file.problem = "the camera's distortion is a list of up to five numbers: k1, k2, p1, p2, k3";
      return file;
    }
    for (std::size_t i = 0; i < k->size(); ++i) {
      if (!(*k)[i].is_number() || !std::isfinite((*k)[i].get<double>())) {
        file.problem =
            "the camera's distortion is a list of up to five numbers: k1, k2, p1, p2, k3";
        return file;
      }
      camera.distortion[i] = (*k)[i].get<double>();
    }
  }
  // An unusable size is no error. Both sides must be whole and from 1 to 65535, else both stay 0:
  // 640.5 x 480 counts as not said.
  double width = 0, height = 0;
  if (finiteNumber(doc, "width", width) && finiteNumber(doc, "height", height) && width >= 1 &&
      height >= 1 && width == std::floor(width) && height == std::floor(height) && width <= 65535 &&
      height <= 65535) {
    file.width = static_cast<int>(width), file.height = static_cast<int>(height);
  }
  file.camera = camera;
  return file;
}

CameraFile readCameraFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CameraFile file;
    file.problem = "cannot read " + path;
    return file;
  }
  CameraFile file = parseCameraJson(
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  if (!file.problem.empty()) file.problem = path + ": " + file.problem;
  return file;
}

}  // namespace ostrel::board
