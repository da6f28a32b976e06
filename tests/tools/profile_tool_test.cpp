// ostrel-profile, the developer's stage timer: every stage of the mode asked
// for is timed, on every image, and the mean follows for several.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "scene.h"
#include "tool_files.h"
#include "write_png.h"

#ifdef OSTREL_PROFILE_PATH

namespace ostrel::tooltest {
namespace {

// Runs the profiling tool as a separate program on a rendered marker picture and checks its output
// line by line. The fixture writes the picture before each test, and timesStages then parses a
// timing line, checking names, order and number format but not the times, which vary between
// machines. Exit status 0, 1 or 2 tells success, an unreadable file and a wrong command line
// apart.
const std::string profileTool = OSTREL_PROFILE_PATH;

// True when `line` is "  LABEL: " and then "name 0.123 ms" for each of
// `stages`, in order, joined by ", ".
bool timesStages(const std::string &line, const std::string &label,
                 const std::vector<std::string> &stages) {
  std::size_t at = 0;
  // Moves the shared position forward on a match and leaves it alone otherwise. The position
  // therefore never passes the end of the line, where compare would throw.
  auto take = [&](const std::string &text) {
    if (line.compare(at, text.size(), text) != 0) return false;
    at += text.size();
    return true;
  };
  // Wants at least one digit, a point and exactly three decimals: 12.345 passes, .123 and 1.50 do
  // not.
  auto number = [&] {
    const std::size_t start = at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    if (at == start || !take(".")) return false;
    const std::size_t decimals = at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    return at - decimals == 3;
  };
  if (!take("  " + label + ": ")) return false;
  for (std::size_t i = 0; i < stages.size(); ++i) {
    if ((i > 0 && !take(", ")) || !take(stages[i] + " ") || !number() || !take(" ms")) return false;
  }
  // Text left over, such as a further stage, makes the line fail.
  return at == line.size();
}

class ProfileTool : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::SheetScene s;
    s.pose = {640, 480, 320, 240, 150, 1.5, 20, 0.15, -0.1};
    s.effects.blurSigma = 0.8;
    s.effects.noiseSigma = 2.0;
    const render::Frame f = scene::drawSheetScene(s).frame;
    // writePng returns an empty string on success. A failure here is fatal in SetUp, so the test
    // body is not run without its picture.
    ASSERT_EQ(imageio::writePng(dir.path("f.png"), {f.width, f.height, f.pixels}), "");
  }

  TempDir dir;
};

TEST_F(ProfileTool, TimesEachStageOfTheValidatedDetection) {
  // Giving the same file twice makes two images, which is what brings the mean: two lines for each
  // image and two for the mean, six in total.
  const RunResult r = run(profileTool, {"--runs", "2", dir.path("f.png"), dir.path("f.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> stages = {"grey", "candidate plane", "dark regions", "candidates",
                                           "ostrel_detect"};
  const std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 6u) << r.out;
  EXPECT_EQ(out[0], dir.path("f.png") + ": 640x480, 1 marker, best of 2 runs");
  EXPECT_TRUE(timesStages(out[1], "ostrel_detect", stages)) << out[1];
  EXPECT_EQ(out[4], "mean of 2 images");
  EXPECT_TRUE(timesStages(out[5], "ostrel_detect", stages)) << out[5];
}

TEST_F(ProfileTool, TimesFindPatternsStagesBothWays) {
  const RunResult r = run(profileTool, {"--compat", dir.path("f.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  // A single image has no mean: one heading and the two timing lines.
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], dir.path("f.png") + ": 640x480, marker found, best of 5 runs");
  EXPECT_TRUE(
      timesStages(out[1], "findPattern", {"fused filters", "search and pairing", "findPattern"}))
      << out[1];
  EXPECT_TRUE(timesStages(
      out[2], "straightforward stages",
      {"toGray", "gaussianSmooth", "detectEdges", "dilate", "erode", "findShapes", "pairShapes"}))
      << out[2];
}

TEST_F(ProfileTool, UnreadableFilesAndWrongCommandLinesAreNamed) {
  writeFile(dir.path("text.png"), "hello");
  // The bad file comes first, so the report on f.png shows that the tool goes on after a failure
  // and still exits with 1.
  const RunResult bad = run(profileTool, {dir.path("text.png"), dir.path("f.png")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find(dir.path("text.png") + ": unsupported format"), std::string::npos)
      << bad.err;
  EXPECT_NE(bad.out.find(dir.path("f.png") + ": 640x480"), std::string::npos) << bad.out;
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{}, {"--runs", "0", "f.png"}, {"--bogus", "f.png"}}) {
    const RunResult r = run(profileTool, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: ostrel-profile"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace ostrel::tooltest

#endif
