// The pieces of ostrel-detect: its command line, the file list, the report
// lines, the progress bar and the overlay drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "formats.h"
#include "inputs.h"
#include "marker_detector.h"
#include "options.h"
#include "overlay.h"
#include "progress.h"
#include "report.h"
#include "tool_files.h"

namespace ostrel::tooltest {
namespace {

using namespace ostrel::detect;

// Calls the option parser, input lister, report writers, progress bar, overlay drawing and
// detector wrapper directly, on small handmade values, and compares whole strings, file lists or
// single pixels. The report tests build one FileResult and alter it step by step, so each
// expectation depends on the assignments before it. The input and progress tests work on real
// files in a TempDir. The corners here serve both the report and the drawing tests: indices 0 to 3
// are the outer outline and 4 to 7 the inner one, so index 2 is (50,50) outside and index 6 is
// (40,40) inside.
Corners sampleCorners() {
  Corners c;
  c.x = {10, 12, 50, 48, 20, 21, 40, 39};
  c.y = {10, 52, 50, 9, 20, 42, 40, 19};
  return c;
}

TEST(Report, TextLines) {
  FileResult r{"a.png", 64, 48, sampleCorners(), "", {}};
  EXPECT_EQ(textLine(r),
            "a.png: marker outer (10,10) (12,52) (50,50) (48,9) inner (20,20) (21,42) (40,40) "
            "(39,19)");
  // The same result goes through three states: corners give the coordinates, no corners give "no
  // marker", and an error text then replaces "no marker".
  r.corners.reset();
  EXPECT_EQ(textLine(r), "a.png: no marker");
  r.error = "corrupt PNG: bad";
  EXPECT_EQ(textLine(r), "a.png: error: corrupt PNG: bad");
}

TEST(Report, JsonLines) {
  FileResult r{"dir/a.png", 64, 48, sampleCorners(), "", {}};
  EXPECT_EQ(jsonLine(r),
            "{\"file\":\"dir/a.png\",\"width\":64,\"height\":48,\"found\":true,"
            "\"outer\":[[10,10],[12,52],[50,50],[48,9]],\"inner\":[[20,20],[21,42],[40,40],[39,"
            "19]]}");
  r.corners.reset();
  EXPECT_EQ(jsonLine(r), "{\"file\":\"dir/a.png\",\"width\":64,\"height\":48,\"found\":false}");
  // One timing is rounded differently in the two reports: 1.5 becomes 1.5000 in the JSON and 1.500
  // ms in the text.
  r.profile = {{"findPattern", 1.5}};
  EXPECT_EQ(jsonLine(r),
            "{\"file\":\"dir/a.png\",\"width\":64,\"height\":48,\"found\":false,"
            "\"profile\":{\"findPattern\":1.5000}}");
  EXPECT_EQ(profileText(r.profile), "findPattern 1.500 ms");
  // An overlay's failure goes to stderr, never into the line.
  r.overlayError = "cannot open";
  EXPECT_EQ(jsonLine(r).find("cannot open"), std::string::npos);
  r.profile.clear();
  // With an error set, the line holds just the file and the error: width, height and found are
  // dropped although r still carries 64 and 48.
  r.error = "cannot open: No such file";
  EXPECT_EQ(jsonLine(r), "{\"file\":\"dir/a.png\",\"error\":\"cannot open: No such file\"}");
}

TEST(Report, VideoFramesCarryTheirIndexAndTime) {
  // The last two values are the frame index and its time in seconds. The text pads the time to
  // 0.480, the JSON writes 0.48.
  FileResult r{"v.mp4", 64, 48, sampleCorners(), "", {}, 12, 0.48};
  // rfind with position 0 can match at the start and nowhere else, so a result of 0 means that the
  // line begins with this text.
  EXPECT_EQ(textLine(r).rfind("v.mp4 frame 12 at 0.480 s: marker outer (10,10) ", 0), 0u);
  EXPECT_EQ(jsonLine(r).rfind("{\"file\":\"v.mp4\",\"frame\":12,\"time\":0.48,\"width\":64,", 0),
            0u)
      << jsonLine(r);
  r.corners.reset();
  EXPECT_EQ(textLine(r), "v.mp4 frame 12 at 0.480 s: no marker");
}

TEST(Report, ValidatedMarkersOneLineEachWithTheirPose) {
  FileResult r{"a.png", 64, 48, std::nullopt, "", {}};
  // The flag switches the report from corners to the markers list. The JSON then has a "markers"
  // array even when it is empty, which tells this result from the plain "found":false of the other
  // mode.
  r.validated = true;
  EXPECT_EQ(textLine(r), "a.png: no marker");
  EXPECT_EQ(jsonLine(r),
            "{\"file\":\"a.png\",\"width\":64,\"height\":48,\"found\":false,\"markers\":[]}");
  ValidatedMarker m;
  // 10.25, 10.5 and the score 0.875 are exact in binary floating point, so the expected digits do
  // not hang on rounding. The text gives coordinates two decimals and the score three; the JSON
  // gives each one more.
  m.outer = {{{10.25f, 10.5f}, {12, 52}, {50, 50}, {48, 9}}};
  m.inner = {{{20, 20}, {21, 42}, {40, 40}, {39, 19}}};
  m.score = 0.875f;
  m.id = 17;
  r.markers = {m, m};
  r.markers[1].id = -1;
  // Just the second marker gets a pose, so the first shows that the pose part is left out when
  // there is none.
  r.markers[1].pose = MarkerPose{{0, -1, 0, 1, 0, 0, 0, 0, 1}, {0.5, -0.25, 2}, 0.125};
  const std::vector<std::string> text = lines(textLine(r));
  // Must stop the test on failure, since text[0] and text[1] are read next.
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0],
            "a.png: marker id 17 score 0.875 outer (10.25,10.50) (12.00,52.00) (50.00,50.00) "
            "(48.00,9.00) inner (20.00,20.00) (21.00,42.00) (40.00,40.00) (39.00,19.00)");
  // An unread id is -1; the rotation matrix row by row, then the
  // translation: the JSON's numbers.
  EXPECT_EQ(text[1].rfind("a.png: marker id -1 score 0.875 outer (10.25,10.50) ", 0), 0u);
  // Both lines have the same length up to the pose, because "17" and "-1" are each two characters
  // wide and the rest is equal. Cutting the second line at the first one's length therefore leaves
  // exactly the pose. An id of another width would break this.
  EXPECT_EQ(text[1].substr(text[0].size()),
            " pose rotation (0,-1,0,1,0,0,0,0,1) translation (0.5,-0.25,2) error 0.125 px");
  // The flag adds a key after the closed markers array, at the level of "found", not inside a
  // marker.
  r.budgetSpent = true;
  EXPECT_EQ(
      jsonLine(r),
      "{\"file\":\"a.png\",\"width\":64,\"height\":48,\"found\":true,\"markers\":["
      "{\"id\":17,\"score\":0.8750,\"outer\":[[10.250,10.500],[12.000,52.000],[50.000,50.000],"
      "[48.000,9.000]],"
      "\"inner\":[[20.000,20.000],[21.000,42.000],[40.000,40.000],[39.000,19.000]]},"
      "{\"id\":-1,\"score\":0.8750,\"outer\":[[10.250,10.500],[12.000,52.000],[50.000,50.000],[48."
      "000,"
      "9.000]],"
      "\"inner\":[[20.000,20.000],[21.000,42.000],[40.000,40.000],[39.000,19.000]],"
      "\"pose\":{\"rotation\":[0,-1,0,1,0,0,0,0,1],\"translation\":[0.5,-0.25,2],"
      "\"reprojection_error\":0.125}}],\"budget_spent\":true}");
}

// Nine significant digits, whatever the magnitude, in both reports.
TEST(Report, PoseNumbersKeepNineDigitsInTextAndJson) {
  FileResult r{"a.png", 64, 48, std::nullopt, "", {}};
  r.validated = true;
  ValidatedMarker m;
  // The values cover long fractions, tiny exponents and a large translation: 12345.6789012 is cut
  // to 12345.6789, and 1e-12 keeps its exponent instead of becoming 0. The reprojection error is
  // shorter, 2.53846 giving 2.538.
  m.pose = MarkerPose{
      {0.123456789123, 1e-12, -0.5, 0, 1, 0, 0, 0, 1}, {12345.6789012, 0, -2e-7}, 2.53846};
  r.markers = {m};
  EXPECT_NE(textLine(r).find(" pose rotation (0.123456789,1e-12,-0.5,0,1,0,0,0,1) translation "
                             "(12345.6789,0,-2e-07) error 2.538 px"),
            std::string::npos)
      << textLine(r);
  EXPECT_NE(jsonLine(r).find("\"pose\":{\"rotation\":[0.123456789,1e-12,-0.5,0,1,0,0,0,1],"
                             "\"translation\":[12345.6789,0,-2e-07],\"reprojection_error\":2.538}"),
            std::string::npos)
      << jsonLine(r);
}

TEST(Report, JsonStringsEscapeWhatJsonForbids) {
  EXPECT_EQ(jsonString("plain"), "\"plain\"");
  EXPECT_EQ(jsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(jsonString("tab\there\nline"), "\"tab\\u0009here\\u000aline\"");
  // The two UTF-8 bytes of the accented letter pass through unchanged.
  EXPECT_EQ(jsonString("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
}

// One command line without the program name, and the exact message it must give. The pointers
// refer to string literals, which live as long as the program, so the cases can be copied freely.
struct OptionCase {
  std::vector<const char *> args;
  std::string error;  // empty: accepted
};

// Holds no state; it just ties the parameter type to the suite. The instantiated cases are
// registered under "Cases/CommandLine", so the plain TESTs named CommandLine further down do not
// clash with them.
class CommandLine : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLine, AcceptsOrRefuses) {
  std::vector<const char *> argv{"ostrel-detect"};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  // Unlike the argv of main, this array has no null pointer after its last element, so the parser
  // has to stop at the count. The cases that end in an option lacking its value, such as
  // "--every", depend on that.
  const ParsedOptions p = parseOptions(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(p.error, GetParam().error);
}

// Messages are compared whole, so a change of wording must be made here too. Some pairs mark a
// boundary: "--start 12" is a frame and "2.5s" a time, but "1.5" without the s is refused;
// "--budget -20" is accepted while "+5" and " 5" are not; and "--compat" refuses "--budget" even
// when its value is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        OptionCase{{"a.png"}, ""}, OptionCase{{"--json", "a.png", "b"}, ""},
        OptionCase{{"--overlay", "o.png", "a.png"}, ""},
        OptionCase{{"--overlay=out/", "--profile", "a.png"}, ""}, OptionCase{{"--", "--json"}, ""},
        OptionCase{{"--help"}, ""}, OptionCase{{}, "no image given"},
        OptionCase{{"--json"}, "no image given"},
        OptionCase{{"a.png", "--overlay"}, "--overlay needs a file or folder"},
        OptionCase{{"--overlay=", "a.png"}, "--overlay needs a file or folder"},
        OptionCase{{"--frobnicate", "a.png"}, "unknown option --frobnicate"},
        OptionCase{{"--every", "3", "--start", "2.5s", "--frames", "9", "v.mp4"}, ""},
        OptionCase{{"--start", "12", "v.mp4"}, ""},
        OptionCase{{"--every", "0", "v.mp4"}, "--every 0: not a whole number of at least 1"},
        OptionCase{{"--frames", "x", "v.mp4"}, "--frames x: not a whole number of at least 1"},
        OptionCase{{"--start", "-2", "v.mp4"}, "--start -2: not a frame number"},
        OptionCase{{"--start", "1.5", "v.mp4"}, "--start 1.5: not a frame number"},
        OptionCase{{"--start", "xs", "v.mp4"}, "--start xs: not a time in seconds"},
        OptionCase{{"v.mp4", "--every"}, "--every needs a number"},
        OptionCase{{"--min-score", "0", "--budget", "0", "a.png"}, ""},
        OptionCase{{"--min-score", "1", "--budget", "123456789012", "a.png"}, ""},
        OptionCase{{"--budget", "-20", "a.png"}, ""},
        OptionCase{{"--min-score", "1.01", "a.png"}, "--min-score 1.01: a score from 0 to 1"},
        OptionCase{{"--min-score", "", "a.png"}, "--min-score : a score from 0 to 1"},
        OptionCase{
            {"--budget", "+5", "a.png"},
            "--budget +5: a whole number (N > 0: work units, 0: no limit, -N: N units per pixel)"},
        OptionCase{
            {"--budget", " 5", "a.png"},
            "--budget  5: a whole number (N > 0: work units, 0: no limit, -N: N units per pixel)"},
        OptionCase{{"--compat", "--budget", "0", "a.png"},
                   "--min-score and --budget tune the validated markers; --compat gives "
                   "findPattern's answer, which has neither"},
        OptionCase{{"-"}, ""}, OptionCase{{"--verbose", "-", "a.png"}, ""},
        OptionCase{{"-", "a.png", "-"}, "- (standard input) can be read only once"}));

TEST(CommandLine, LimitsReachTheOptions) {
  const char *argv[] = {"ostrel-detect", "--min-score", "0.25", "--budget", "0", "a.png"};
  const ParsedOptions p = parseOptions(6, argv);
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.limits.minScore, 0.25f);
  EXPECT_EQ(p.options.limits.workBudget, 0);
  // The value starts with a dash and must still be read as the budget, not as an option.
  const char *perPixel[] = {"ostrel-detect", "--budget", "-20", "a.png"};
  EXPECT_EQ(parseOptions(4, perPixel).options.limits.workBudget, -20);
  const char *plain[] = {"ostrel-detect", "a.png"};
  EXPECT_FALSE(parseOptions(2, plain).options.limits.minScore);
  EXPECT_FALSE(parseOptions(2, plain).options.limits.workBudget);
}

TEST(CommandLine, KeepsInputsInOrder) {
  // Options may stand between inputs, and after "--" a name with a leading dash is an input, so
  // "-c.png" ends up third in the list.
  const char *argv[] = {"ostrel-detect", "b.png", "--json", "a.png", "--", "-c.png"};
  const ParsedOptions p = parseOptions(6, argv);
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.options.json);
  EXPECT_EQ(p.options.inputs, (std::vector<std::string>{"b.png", "a.png", "-c.png"}));
}

// A folder's images are found by their first bytes, whatever their names: a
// PNG called .dat is taken, a text file called .png is not.
TEST(Inputs, FoldersGiveTheirImagesByContentSortedFilesStayAsGiven) {
  TempDir dir;
  std::filesystem::create_directories(dir.path("shots/nested"));
  std::filesystem::create_directories(dir.path("empty"));
  // Bare signatures and a header are enough, because the listing looks at how a file begins and
  // does not decode it. None of them contains a zero byte, which would end the string early when
  // it is built from a literal.
  const std::string png = "\x89PNG\r\n\x1a\n", jpeg = "\xff\xd8\xff\xe0", ppm = "P6 1 1 255\n";
  const std::vector<std::pair<const char *, std::string>> files = {
      {"shots/b.PNG", png},        {"shots/a.jpg", jpeg},   {"shots/c.ppm", ppm},
      {"shots/notes.txt", "hi"},   {"shots/fake.png", "x"}, {"shots/foo.dat", png},
      {"shots/nested/d.png", png}, {"loose.dat", "x"}};
  for (const auto &[name, content] : files) writeFile(dir.path(name), content);
  // The folder's images take the folder's place in the argument order. The empty folder adds a
  // note and no file, and the missing path stays in the list as given, without being counted as
  // unreadable.
  const InputList list =
      expandInputs({dir.path("loose.dat"), dir.path("shots"), dir.path("empty"), dir.path("gone")});
  EXPECT_EQ(list.files, (std::vector<std::string>{dir.path("loose.dat"), dir.path("shots/a.jpg"),
                                                  dir.path("shots/b.PNG"), dir.path("shots/c.ppm"),
                                                  dir.path("shots/foo.dat"), dir.path("gone")}));
  ASSERT_EQ(list.notes.size(), 1u);
  EXPECT_EQ(list.notes[0], dir.path("empty") + ": no images or videos in this folder");
  EXPECT_TRUE(list.unreadable.empty());
  EXPECT_TRUE(list.folderGiven);
  // What the folder held besides, sorted, each with why it was left out.
  ASSERT_EQ(list.skipped.size(), 3u);
  EXPECT_EQ(list.skipped[0].path, dir.path("shots/fake.png"));
  EXPECT_EQ(list.skipped[0].why, "not an image or video by its content");
  EXPECT_EQ(list.skipped[1].path, dir.path("shots/nested"));
  EXPECT_EQ(list.skipped[1].why, "a folder (folders inside folders are not searched)");
  EXPECT_EQ(list.skipped[2].path, dir.path("shots/notes.txt"));
  EXPECT_FALSE(expandInputs({dir.path("loose.dat"), "-"}).folderGiven);
  EXPECT_EQ(expandInputs({"-"}).files, std::vector<std::string>{"-"});
}

TEST(Inputs, KindsByContentThenByName) {
  TempDir dir;
  const std::vector<std::tuple<const char *, std::string, InputKind>> cases = {
      {"a.mp4", "\x89PNG\r\n\x1a\n", InputKind::image},  // content first
      {"b.dat", "\xff\xd8\xff\xe0", InputKind::image},
      {"c.mkv", "not really a video", InputKind::video},  // the name, for the reader to judge
      {"d.png", "hello", InputKind::unsupported},
      {"e.png", "", InputKind::image},  // empty: the image reader says so
  };
  // The name matters once the content is unknown, and then just for video: "not really a video" in
  // c.mkv is a video, while "hello" in d.png is unsupported.
  for (const auto &[name, content, kind] : cases) {
    writeFile(dir.path(name), content);
    EXPECT_EQ(inputKind(dir.path(name)), kind) << name;
  }
  EXPECT_EQ(inputKind(dir.path("missing.mp4")), InputKind::image);  // "cannot open"
}

TEST(Inputs, OverlayNamesSayPngJpegOrVideo) {
  // Capitals in the extension make no difference, and a name without an extension passes too.
  for (const char *name : {"o.png", "o.JPG", "o.jpeg", "o.mp4", "o.MKV", "dir/o", "o"}) {
    EXPECT_EQ(overlayNameProblem(name), "") << name;
  }
  EXPECT_EQ(overlayNameProblem("o.bmp"),
            "--overlay o.bmp: an image's overlay is written as PNG (.png) or JPEG (.jpg, .jpeg), "
            "a video's as a video file (.mp4, .mkv, .avi, .mov, .webm, ...); .bmp is none of them");
  EXPECT_NE(overlayNameProblem("out.d/o.Tiff"), "");
}

TEST(Inputs, OverlayPaths) {
  // The flag says whether the target is a folder. If not, the target is used as it stands; if so,
  // the input loses its folder and extension, in/a.jpg giving a-overlay.png, and a trailing slash
  // is not doubled.
  EXPECT_EQ(overlayPath("out.png", false, "in/a.jpg"), "out.png");
  EXPECT_EQ(overlayPath("out", true, "in/a.jpg"), "out/a-overlay.png");
  EXPECT_EQ(overlayPath("out/", true, "b.png"), "out/b-overlay.png");
}

TEST(Inputs, OverlayNamesNeverRepeatInOneRun) {
  // The object remembers the names it has given, so the order of these calls decides the numbers.
  OverlayNames folder("out", true);
  EXPECT_EQ(folder.next("a/x.png"), "out/x-overlay.png");
  EXPECT_EQ(folder.next("b/x.jpg"), "out/x-2-overlay.png");
  EXPECT_EQ(folder.next("c/x.ppm"), "out/x-3-overlay.png");
  EXPECT_EQ(folder.next("y.png"), "out/y-overlay.png");
  // A video's overlay in a folder is a video, named the same way.
  EXPECT_EQ(folder.next("v/clip.mkv", ".mp4"), "out/clip-overlay.mp4");
  EXPECT_EQ(folder.next("w/clip.avi", ".mp4"), "out/clip-2-overlay.mp4");
  // No number here although "clip" came twice before: those names ended in .mp4, and it is the
  // whole output name that must be new, not its stem.
  EXPECT_EQ(folder.next("clip.png"), "out/clip-overlay.png");
  // Standard input's overlay is named after it.
  EXPECT_EQ(folder.next("-"), "out/stdin-overlay.png");
  OverlayNames file("o.png", false);
  EXPECT_EQ(file.next("a.png"), "o.png");
}

TEST(Progress, DrawsOnlyOnATerminalAndClearsItself) {
  TempDir dir;
  for (const bool terminal : {false, true}) {
    // Opening with "w" empties the file, so the second round does not see the first one's output.
    std::FILE *out = std::fopen(dir.path("bar").c_str(), "w");
    {
      // The inner block ends the bar before the file is closed, as its destructor may still write
      // the clearing sequence. The zero delay lets the bar show at once.
      Progress bar(3, out, terminal, std::chrono::milliseconds(0));
      bar.advance("one.png");
      bar.advance("two.png");
    }
    std::fclose(out);
    const Bytes b = readFile(dir.path("bar"));
    const std::string text(b.begin(), b.end());
    if (terminal) {
      EXPECT_NE(text.find("1/3 one.png"), std::string::npos) << text;
      EXPECT_EQ(text.substr(text.size() - 4), "\r\x1b[K");  // cleared at the end
    } else {
      EXPECT_EQ(text, "");
    }
  }
}

TEST(Progress, SingleFilesAndQuickBatchesShowNoBar) {
  TempDir dir;
  std::FILE *out = std::fopen(dir.path("bar").c_str(), "w");
  {
    Progress single(1, out, true, std::chrono::milliseconds(0));
    single.advance("a.png");
    // A delay of an hour cannot pass during the test, so this bar stays undrawn despite its five
    // files. Nothing drawn also means nothing to clear, hence the empty file.
    Progress quick(5, out, true, std::chrono::hours(1));
    quick.advance("a.png");
  }
  std::fclose(out);
  EXPECT_TRUE(readFile(dir.path("bar")).empty());
}

TEST(Progress, TextFitsTheLine) {
  EXPECT_EQ(progressText(0, 4, "a.png", 79), "[                              ] 0/4 a.png");
  // The bar is 30 cells wide, so 2 of 4 fills 15 of them.
  EXPECT_EQ(progressText(2, 4, "a.png", 79), "[###############               ] 2/4 a.png");
  EXPECT_EQ(progressText(4, 4, "a.png", 79), "[##############################] 4/4 a.png");
  const std::string longName(200, 'n');
  // The name is 212 characters long and is shortened from the front, so that its end stays
  // readable.
  const std::string text = progressText(1, 4, "dir/" + longName + "/end.png", 79);
  EXPECT_EQ(text.size(), 79u);
  EXPECT_EQ(text.substr(text.size() - 8), "/end.png");
  // The limit holds even when it is narrower than the bar itself, which takes 32 characters with
  // its brackets.
  EXPECT_EQ(progressText(1, 4, longName, 20).size(), 20u);
}

imageio::RgbImage greyFrame(int w, int h) {
  // The cast comes first so that the product is computed in size_t rather than int.
  return {w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3, 128)};
}

bool pixelIs(const imageio::RgbImage &f, int x, int y, Rgb c) {
  // Rows follow each other without padding, three bytes to a pixel: in a 64 wide frame (11,31)
  // starts at byte (31*64+11)*3 = 5985. There is no bounds check, so x and y must lie inside the
  // frame.
  const std::uint8_t *p = f.pixels.data() + (std::size_t(y) * f.width + x) * 3;
  return p[0] == c.r && p[1] == c.g && p[2] == c.b;
}

TEST(Overlay, DrawsBothOutlinesThePairsAndTheFirstCorner) {
  imageio::RgbImage f = greyFrame(64, 64);
  drawOverlay(f, sampleCorners());
  EXPECT_TRUE(pixelIs(f, 11, 31, outerColour));  // on the outer edge (10,10)-(12,52)
  EXPECT_TRUE(pixelIs(f, 30, 41, innerColour));  // on the inner edge (21,42)-(40,40)
  // Links join corners of equal rank, here outer index 2 with inner index 6, and (45,45) is
  // halfway.
  EXPECT_TRUE(pixelIs(f, 45, 45, pairColour));   // on the link (50,50)-(40,40)
  // The ring round corner 0 (radius 6) passes left of it, the corner itself
  // is covered by the outline drawn last before it.
  EXPECT_TRUE(pixelIs(f, 4, 10, originColour));
  EXPECT_TRUE(pixelIs(f, 32, 32, Rgb{128, 128, 128}));  // the middle stays
}

TEST(Overlay, WithoutCornersTheFrameStays) {
  imageio::RgbImage f = greyFrame(9, 7);
  const auto before = f.pixels;
  drawOverlay(f, std::nullopt);
  EXPECT_EQ(f.pixels, before);
}

TEST(Overlay, CornersAtAndBeyondTheEdgesAreClipped) {
  imageio::RgbImage f = greyFrame(20, 10);
  Corners c;
  // 65535 is the largest unsigned 16-bit value and lies far outside this 20 by 10 frame, so lines
  // leave it to the right, downwards and diagonally.
  c.x = {0, 0, 19, 19, 65535, 0, 65535, 3};
  c.y = {0, 9, 9, 0, 65535, 65535, 0, 3};
  drawOverlay(f, c);
  // This pixel is on the left edge from (0,0) to (0,9), and at distance 8 it is clear of the
  // radius 6 ring round corner 0.
  EXPECT_TRUE(pixelIs(f, 0, 8, outerColour));
  EXPECT_EQ(f.pixels.size(), 20u * 10 * 3);
}

TEST(MarkerDetector, SetsUpAgainOnlyWhenTheSizeChanges) {
  MarkerDetector detector;
  EXPECT_FALSE(detector.detect(greyFrame(32, 24)));
  EXPECT_FALSE(detector.detect(greyFrame(32, 24)));
  EXPECT_EQ(detector.initialisations(), 1);
  EXPECT_FALSE(detector.detect(greyFrame(33, 24)));
  EXPECT_FALSE(detector.detect(greyFrame(32, 24)));
  // Going back to 32x24 counts again: 1 for the first size, 2 for 33x24, 3 for the return. The
  // detector keeps the setup of the last size, not one per size.
  EXPECT_EQ(detector.initialisations(), 3);
}

}  // namespace
}  // namespace ostrel::tooltest
