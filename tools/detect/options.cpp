/*
 * Reads the command line once from left to right, then checks how the options go together. The
 * helpers for single values return a problem text, empty on success, and the first problem ends
 * the parsing. The camera and the side are gathered in a local pose that reaches the options at
 * the very end, so no half-filled pose gets out. Inputs add up in the order given.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "camera_file.h"

namespace ostrel::detect {

// The defaults and exit statuses are typed in by hand, so a change to those values in the code has
// to be repeated here.
const char *const usageText =
    "usage: ostrel-detect [OPTIONS] IMAGE|VIDEO|FOLDER|-...\n"
    "\n"
    "Finds the printed markers in each image (PNG, JPEG, PPM/PGM/PBM/PAM) and in\n"
    "each frame of a video (MP4, MKV, AVI, MJPEG, ... through FFmpeg), and prints\n"
    "one line per marker found (or \"no marker\"): its id (-1 when its cells\n"
    "are too small or blurred to read), its score and its outer corners,\n"
    "sub-pixel, counter-clockwise from the corner by the dot, and the matching\n"
    "inner corners. Files are recognised by their content; a folder stands for\n"
    "every image and video in it; - reads one image from standard input.\n"
    "\n"
    "  --json            one JSON object per image or frame instead of text\n"
    "  --camera FX,FY,CX,CY[,K1,K2,P1,P2,K3]\n"
    "                    the camera (pixels; distortion k1, k2, p1, p2, k3), with\n"
    "  --camera-file F   the camera from F, the JSON that ostrel-calibrate --json\n"
    "                    writes (instead of --camera), with\n"
    "  --side S          the ring's printed outer side: add each marker's pose\n"
    "                    (rotation matrix, and translation in the unit of S)\n"
    "  --min-score S     report markers scoring at least S (0 to 1; default 0.5)\n"
    "  --budget N        work units one frame's search may spend: N > 0 at most N,\n"
    "                    0 no limit, -N N units per pixel (default -10)\n"
    "  --compat          findPattern's answer instead (whole-pixel corners of the\n"
    "                    first two outlines, one line per image or frame)\n"
    "  --overlay PATH    write the frame with the corners drawn on it: to PATH for\n"
    "                    one input (.png or .jpg/.jpeg for an image; .mp4, .mkv,\n"
    "                    .avi... for a video), else into the folder PATH as\n"
    "                    NAME-overlay.png or NAME-overlay.mp4\n"
    "  --start N|Ts      in videos, begin at frame N (0 is the first) or at T seconds\n"
    "  --every N         in videos, search every Nth frame from the start\n"
    "  --frames N        in videos, search at most N frames\n"
    "  --profile         time the library's call on each frame (ostrel_detect, or\n"
    "                    findPattern with --compat; stage by stage: ostrel-profile\n"
    "                    in a build tree, measure/profile)\n"
    "  --verbose         list the files of a folder that were skipped, and why\n"
    "  -h, --help        show this text\n"
    "\n"
    "Exit status: 0 when every file was read and searched (found or not) and\n"
    "every overlay written, 1 when a file could not be used, 2 for a wrong\n"
    "command line, 3 when everything was searched and reported but an overlay\n"
    "could not be written.\n";

namespace {

// The numbers of a comma-separated list, or nothing when one is not a number.
std::optional<std::vector<double>> numberList(const std::string &text) {
  std::vector<double> values;
  std::size_t at = 0;
  // Left only through a return: at the last item, or at the first that is not a number.
  for (;;) {
    const std::size_t comma = text.find(',', at);
    const std::string item = text.substr(at, comma == std::string::npos ? comma : comma - at);
    char *end = nullptr;
    const double value = std::strtod(item.c_str(), &end);
    // An empty item covers both "800,,320" and a trailing comma. strtod stops at the first
    // character it cannot use, so "12px" leaves end on the p. It also accepts "inf" and "nan",
    // which the finite test turns away.
    if (item.empty() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    values.push_back(value);
    if (comma == std::string::npos) return values;
    at = comma + 1;
  }
}

// Writes to pose after all checks have passed, so a refused value leaves it as it was.
std::string parseCamera(const std::string &text, PoseRequest &pose) {
  const std::optional<std::vector<double>> v = numberList(text);
  if (!v || (v->size() != 4 && v->size() != 9)) {
    return "--camera " + text + ": four numbers fx,fy,cx,cy, or nine with k1,k2,p1,p2,k3";
  }
  const std::vector<double> &n = *v;
  if (n[0] <= 0 || n[1] <= 0) return "--camera " + text + ": the focal lengths must be positive";
  pose.fx = n[0], pose.fy = n[1], pose.cx = n[2], pose.cy = n[3];
  // Of nine numbers, n[4] to n[8] become distortion[0] to distortion[4]; with four the loop does
  // not run.
  for (std::size_t i = 4; i < n.size(); ++i) pose.distortion[i - 4] = n[i];
  return {};
}

// A whole number of at least 1, or 0 when `text` is not one.
long positiveCount(const std::string &text) {
  char *end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // 0 can stand for failure because it is not a valid count: "0", "-3" and "12x" all give 0.
  return !text.empty() && *end == '\0' && value > 0 ? value : 0;
}

// --min-score: a number from 0 to 1.
std::string parseMinScore(const std::string &text, SearchLimits &limits) {
  char *end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Written as a negated range because comparisons with NaN are false: "nan" is refused here, but
  // would slip through a test for below 0 or above 1.
  if (text.empty() || *end != '\0' || !(value >= 0 && value <= 1)) {
    return "--min-score " + text + ": a score from 0 to 1";
  }
  limits.minScore = static_cast<float>(value);
  return {};
}

// --budget: a whole number, as ostrel_options has it: N > 0 work units, 0
// for no limit, -N for N units per pixel.
std::string parseBudget(const std::string &text, SearchLimits &limits) {
  char *end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // The index where the first digit must stand: 1 for "-10", 0 for "10".
  const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  // The length test comes first: it refuses "" and "-" before text[digits] is read. The digit test
  // refuses "+5" and " 5", which strtoll would accept, and the ERANGE test a number that strtoll
  // would clamp.
  if (text.size() <= digits || *end != '\0' || errno == ERANGE ||
      !std::isdigit(static_cast<unsigned char>(text[digits]))) {
    return "--budget " + text +
           ": a whole number (N > 0: work units, 0: no limit, -N: N units per pixel)";
  }
  limits.workBudget = value;
  return {};
}

}  // namespace

// On a problem, the options read so far come back with the message; they are incomplete, so the
// caller must look at error before using them.
ParsedOptions parseOptions(int argc, const char *const *argv) {
  ParsedOptions parsed;
  Options &o = parsed.options;
  bool onlyFiles = false;
  PoseRequest pose;
  bool cameraGiven = false, sideGiven = false, cameraFileGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // After "--" even "-x.png" is a file. A lone "-" is standard input on either side of it, and
    // an empty argument counts as a file.
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      o.inputs.push_back(arg);
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--profile") {
      o.profile = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "-h" || arg == "--help") {
      // Parsing goes on, so a wrong option after --help is still an error.
      o.help = true;
    } else if (arg == "--compat") {
      o.compat = true;
    } else if (arg == "--camera-file") {
      if (i + 1 >= argc)
        return {o, "--camera-file needs a file (ostrel-calibrate --json writes one)"};
      const board::CameraFile file = board::readCameraFile(argv[++i]);
      if (!file.problem.empty()) return {o, "--camera-file " + file.problem};
      // Fills in everything but the side, so --side may come before or after the camera file.
      pose.fx = file.camera.fx, pose.fy = file.camera.fy;
      pose.cx = file.camera.cx, pose.cy = file.camera.cy;
      for (int k = 0; k < 5; ++k) pose.distortion[k] = file.camera.distortion[k];
      // Kept for the warning about frames whose size is not the camera's.
      o.cameraWidth = file.width, o.cameraHeight = file.height;
      cameraFileGiven = true;
    } else if (arg == "--camera" || arg == "--side") {
      if (i + 1 >= argc) return {o, arg + (arg == "--side" ? " needs a length" : " needs numbers")};
      const std::string value = argv[++i];
      if (arg == "--camera") {
        const std::string problem = parseCamera(value, pose);
        if (!problem.empty()) return {o, problem};
        cameraGiven = true;
      } else {
        char *end = nullptr;
        // A bad length may land in pose before the check, but the error return leaves without
        // handing pose on.
        pose.side = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !std::isfinite(pose.side) || pose.side <= 0) {
          return {o, "--side " + value + ": not a positive length"};
        }
        sideGiven = true;
      }
    } else if (arg == "--min-score" || arg == "--budget") {
      // The next argument is taken as the value even when it begins with a dash, which "--budget
      // -10" needs.
      if (i + 1 >= argc) return {o, arg + " needs a number"};
      const std::string value = argv[++i];
      const std::string problem =
          arg == "--budget" ? parseBudget(value, o.limits) : parseMinScore(value, o.limits);
      if (!problem.empty()) return {o, problem};
    } else if (arg == "--every" || arg == "--frames" || arg == "--start") {
      if (i + 1 >= argc) return {o, arg + " needs a number"};
      const std::string value = argv[++i];
      if (arg == "--start") {
        const std::string problem = parseStart(value, o.sampling);
        if (!problem.empty()) return {o, problem};
      } else {
        const long count = positiveCount(value);
        if (count == 0) return {o, arg + " " + value + ": not a whole number of at least 1"};
        (arg == "--every" ? o.sampling.every : o.sampling.frames) = count;
      }
    } else if (arg == "--overlay" || arg.rfind("--overlay=", 0) == 0) {
      if (arg == "--overlay") {
        if (i + 1 >= argc) return {o, "--overlay needs a file or folder"};
        o.overlay = argv[++i];
      } else {
        // "--overlay=" is 10 characters long, so "--overlay=out/" gives "out/".
        o.overlay = arg.substr(10);
      }
      // main takes an empty overlay to mean that none was asked for, so "--overlay=" would be
      // ignored without a word if it were not refused here.
      if (o.overlay.empty()) return {o, "--overlay needs a file or folder"};
    } else {
      return {o, "unknown option " + arg};
    }
  }
  // These checks wait until all arguments are read, so the order of the options does not matter.
  // This one must come before the next line, which merges the two flags and loses which was given.
  if (cameraGiven && cameraFileGiven) return {o, "--camera and --camera-file: one camera, not two"};
  cameraGiven = cameraGiven || cameraFileGiven;
  // Unequal flags mean one half of a pose without the other; both or neither is fine. Past this
  // point cameraGiven implies a side as well.
  if (cameraGiven != sideGiven) {
    return {o, cameraGiven ? "--camera and --camera-file need --side, the ring's printed outer side"
                           : "--side needs --camera or --camera-file, the camera's focal "
                             "lengths and centre"};
  }
  if (cameraGiven && o.compat) return {o, "--camera and --side give a pose; --compat gives none"};
  if (o.compat && (o.limits.minScore || o.limits.workBudget)) {
    return {o,
            "--min-score and --budget tune the validated markers; --compat gives findPattern's "
            "answer, which has neither"};
  }
  // A second read would find standard input already at its end.
  if (std::count(o.inputs.begin(), o.inputs.end(), "-") > 1) {
    return {o, "- (standard input) can be read only once"};
  }
  // Left unset without a camera, which is how the search knows not to compute poses.
  if (cameraGiven) o.pose = pose;
  // Comes last so that a mistake in the options is named before a missing input; --help needs no
  // input.
  if (!o.help && o.inputs.empty()) return {o, "no image given"};
  return parsed;
}

}  // namespace ostrel::detect
