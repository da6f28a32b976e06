// ostrel-profile: a developer's timing of each stage of the detection on
// image files, for the validated markers (ostrel_detect) or, with --compat,
// for findPattern (its fused chain and search, and the straightforward
// stages one by one). Not installed: ostrel-detect --profile times the
// library's call alone.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "detect_stages.h"
#include "pattern_stages.h"
#include "read_image.h"

namespace {

using ostrel::profile::StageTime;

constexpr int exitFileError = 1;
constexpr int exitUsage = 2;
constexpr int defaultRuns = 5;

const char *const usageText =
    "usage: ostrel-profile [--compat] [--runs N] IMAGE...\n"
    "\n"
    "Times each stage of the detection on each image (the best of N runs, 5 by\n"
    "default) and, with several images, their mean:\n"
    "  ostrel_detect's stages: grey, candidate plane, dark regions, candidates\n"
    "  (the detection less the first three), then the whole ostrel_detect call;\n"
    "  with --compat, findPattern's: its fused filters, its search and pairing,\n"
    "  the whole call, and the straightforward stages one by one (toGray,\n"
    "  gaussianSmooth, detectEdges, dilate, erode, findShapes, pairShapes).\n"
    "Every staged run is checked against the library's answer.\n";

// Joins the stages into one line, such as "grey 1.200 ms, dark regions 0.450 ms". An item longer
// than the buffer is cut short, not written past its end.
std::string timingText(const std::vector<StageTime> &stages) {
  std::string text;
  char item[96];
  for (const StageTime &s : stages) {
    std::snprintf(item, sizeof item, "%s%s %.3f ms", text.empty() ? "" : ", ", s.stage.c_str(),
                  s.milliseconds);
    text += item;
  }
  return text;
}

// The running sums of each line's stages, for the mean.
struct Means {
  // First index the printed line, second the stage within it, as in the lines that main builds for
  // a file.
  std::vector<std::vector<StageTime>> sums;
  int files = 0;

  // The first file's lines become the sums, names included, and later ones are added place by
  // place. That needs the same lines and stages for every file, which holds because one run of the
  // program keeps to one mode.
  void add(const std::vector<std::vector<StageTime>> &lines) {
    if (sums.empty())
      sums = lines;
    else
      for (std::size_t l = 0; l < lines.size(); ++l)
        for (std::size_t s = 0; s < lines[l].size(); ++s)
          sums[l][s].milliseconds += lines[l][s].milliseconds;
    ++files;
  }
};

struct Arguments {
  bool compat = false;
  int runs = defaultRuns;
  std::vector<std::string> images;
  std::string error;
};

// Stops at the first bad argument and leaves its message in error; an empty error means the other
// fields can be used.
Arguments parse(int argc, char **argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--compat") {
      a.compat = true;
    } else if (arg == "--runs") {
      char *end = nullptr;
      // When --runs is the last argument, end stays null and the check below refuses it. It also
      // refuses "12x", where reading stops at the x, and an empty text, which reads as 0.
      const long runs = i + 1 < argc ? std::strtol(argv[++i], &end, 10) : 0;
      if (end == nullptr || *end != '\0' || runs < 1 || runs > 1000) {
        a.error = "--runs needs a whole number from 1 to 1000";
        return a;
      }
      a.runs = static_cast<int>(runs);
    } else if (arg.size() > 1 && arg[0] == '-') {
      a.error = "unknown option " + arg;
      return a;
    } else {
      // A lone "-" ends up here too and is taken as a path.
      a.images.push_back(arg);
    }
  }
  if (a.images.empty()) a.error = "no image given";
  return a;
}

}  // namespace

int main(int argc, char **argv) {
  // Help is given only when it is the sole argument; next to others, parse refuses it as an
  // unknown option.
  if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
    std::fputs(usageText, stdout);
    return 0;
  }
  const Arguments args = parse(argc, argv);
  if (!args.error.empty()) {
    std::fprintf(stderr, "ostrel-profile: %s\n\n%s", args.error.c_str(), usageText);
    return exitUsage;
  }
  // The labels are matched to the lines by position, so their number and order must follow the
  // lists assigned to lines in the loop below.
  const std::vector<std::string> labels =
      args.compat ? std::vector<std::string>{"findPattern", "straightforward stages"}
                  : std::vector<std::string>{"ostrel_detect"};
  Means means;
  // A file that fails sets this to 1 and the loop goes on, so one bad image does not cost the
  // timings of the rest.
  int status = 0;
  for (const std::string &path : args.images) {
    const ostrel::imageio::ReadResult read = ostrel::imageio::readImage(path);
    if (!read.ok()) {
      std::fprintf(stderr, "ostrel-profile: %s: %s\n", path.c_str(), read.error.c_str());
      status = exitFileError;
      continue;
    }
    std::vector<std::vector<StageTime>> lines;
    std::string mismatch, result;
    if (args.compat) {
      const ostrel::profile::PatternProfile p =
          ostrel::profile::profilePattern(read.image, args.runs);
      lines = {p.library, p.reference};
      mismatch = p.mismatch;
      result = p.found ? "marker found" : "no marker";
    } else {
      const ostrel::profile::DetectProfile p =
          ostrel::profile::profileDetect(read.image, args.runs);
      lines = {p.stages};
      mismatch = p.mismatch;
      result = std::to_string(p.markers) + (p.markers == 1 ? " marker" : " markers");
    }
    // When the answers disagree the timings describe some other detection, so they are neither
    // printed nor added to the mean.
    if (!mismatch.empty()) {
      std::fprintf(stderr, "ostrel-profile: %s: %s\n", path.c_str(), mismatch.c_str());
      status = exitFileError;
      continue;
    }
    std::printf("%s: %dx%d, %s, best of %d runs\n", path.c_str(), read.image.width,
                read.image.height, result.c_str(), args.runs);
    for (std::size_t l = 0; l < lines.size(); ++l)
      std::printf("  %s: %s\n", labels[l].c_str(), timingText(lines[l]).c_str());
    means.add(lines);
  }
  // Only files that were added count: three images of which one cannot be read give a mean of 2.
  if (means.files > 1) {
    std::printf("mean of %d images\n", means.files);
    for (std::size_t l = 0; l < means.sums.size(); ++l) {
      // Turns the sums into means in place, so nothing may be added after this.
      for (StageTime &s : means.sums[l]) s.milliseconds /= means.files;
      std::printf("  %s: %s\n", labels[l].c_str(), timingText(means.sums[l]).c_str());
    }
  }
  return status;
}
