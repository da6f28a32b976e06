// ostrel-detect run as a user runs it: one result per file, errors named by
// file, exit status 0 unless a file could not be used, overlays written.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "read_image.h"
#include "report.h"
#include "test_images.h"
#include "tool_files.h"
#include "write_png.h"

namespace ostrel::tooltest {
namespace {

const std::string detectTool = OSTREL_DETECT_PATH;

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

imageio::RgbImage greyFrame(int w, int h, std::uint8_t v) {
  return {w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3, v)};
}

// A folder of frames in three formats and two sizes, none with a marker.
class DetectTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(imageio::writePng(dir.path("a.png"), greyFrame(64, 48, 200)), "");
    writeJpeg(dir.path("b.jpg"), greyFrame(80, 60, 90), false, 90);
    std::string ppm = "P6 64 48 255\n";
    ppm.append(std::size_t(64) * 48 * 3, '\x40');
    writeFile(dir.path("c.ppm"), ppm);
  }

  TempDir dir;
};

TEST_F(DetectTool, OneLinePerFileAndStatusZeroWhenNoneFound) {
  const RunResult r = run(detectTool, {dir.path("a.png"), dir.path("b.jpg"), dir.path("c.ppm")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{dir.path("a.png") + ": no marker",
                                                    dir.path("b.jpg") + ": no marker",
                                                    dir.path("c.ppm") + ": no marker"}));
  // No progress bar when stderr is not a terminal: only the closing summary.
  EXPECT_EQ(r.err, "ostrel-detect: found in 0 of 3 frames of 3 files\n");
}

// Several files or a folder end with how many frames held a marker; one
// image alone does not.
TEST_F(DetectTool, FoldersAndSeveralFilesEndWithASummary) {
  writeFile(dir.path("text.png"), "hello");
  const RunResult folder = run(detectTool, {"--json", dir.root()});
  EXPECT_EQ(lines(folder.err).back(), "ostrel-detect: found in 0 of 3 frames of 3 files")
      << folder.err;
  const RunResult some = run(detectTool, {dir.path("a.png"), dir.path("text.png")});
  EXPECT_EQ(some.status, 1);
  EXPECT_EQ(lines(some.err).back(),
            "ostrel-detect: found in 0 of 1 frame of 2 files (1 not usable)")
      << some.err;
  const RunResult one = run(detectTool, {dir.path("a.png")});
  EXPECT_EQ(one.err, "");
}

// A folder's entries that are no image or video are counted, and listed
// with --verbose, each with why it was left out.
TEST_F(DetectTool, VerboseListsWhatAFolderHeldBesidesImages) {
  writeFile(dir.path("readme.txt"), "not an image");
  std::filesystem::create_directories(dir.path("nested"));
  const RunResult quiet = run(detectTool, {dir.root()});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_TRUE(contains(quiet.err,
                       "2 entries of the folders given skipped: no image or video "
                       "(--verbose lists them)"))
      << quiet.err;
  EXPECT_FALSE(contains(quiet.err, "readme.txt")) << quiet.err;
  const RunResult verbose = run(detectTool, {"--verbose", dir.root()});
  EXPECT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_EQ(lines(verbose.out).size(), 3u) << verbose.out;
  const std::vector<std::string> err = lines(verbose.err);
  ASSERT_GE(err.size(), 2u) << verbose.err;
  EXPECT_EQ(err[0], "ostrel-detect: " + dir.path("nested") +
                        ": skipped, a folder (folders inside folders are not searched)");
  EXPECT_EQ(err[1], "ostrel-detect: " + dir.path("readme.txt") +
                        ": skipped, not an image or video by its content");
}

// The message for a file of no known format names every format the tool
// reads, the videos included.
const std::string unsupported =
    "unsupported format: ostrel-detect reads PNG, JPEG and PPM/PGM/PBM/PAM images and the video "
    "files FFmpeg reads (MP4, MKV, AVI, MOV, WebM, MJPEG, ...)";

// `-` reads one image from standard input, of any format the tool reads.
TEST_F(DetectTool, ADashReadsAnImageFromStandardInput) {
  for (const char *name : {"a.png", "b.jpg", "c.ppm"}) {
    const RunResult fromFile = run(detectTool, {"--json", dir.path(name)});
    const RunResult fromStdin = run(detectTool, {"--json", "-"}, dir.path(name));
    EXPECT_EQ(fromStdin.status, 0) << name << ": " << fromStdin.err;
    const std::string named = "{\"file\":" + detect::jsonString(dir.path(name));
    ASSERT_EQ(fromFile.out.rfind(named, 0), 0u) << fromFile.out;
    const std::string expected = "{\"file\":\"-\"" + fromFile.out.substr(named.size());
    EXPECT_EQ(fromStdin.out, expected) << name;
  }
  writeFile(dir.path("text"), "hello");
  const RunResult text = run(detectTool, {"-"}, dir.path("text"));
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.err,
            "ostrel-detect: -: unsupported format: standard input takes one PNG, JPEG "
            "or PPM/PGM/PBM/PAM image\n");
  const RunResult empty = run(detectTool, {"-"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "ostrel-detect: -: empty file\n");
  // Its overlay in a folder is named after standard input.
  const RunResult overlay =
      run(detectTool, {"--overlay", dir.path("out/"), "-", dir.path("c.ppm")}, dir.path("a.png"));
  EXPECT_EQ(overlay.status, 0) << overlay.err;
  EXPECT_TRUE(imageio::readImage(dir.path("out/stdin-overlay.png")).ok());
}

TEST_F(DetectTool, AFolderStandsForItsImages) {
  writeFile(dir.path("readme.txt"), "not an image");
  const RunResult r = run(detectTool, {"--json", dir.root()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r.out),
            (std::vector<std::string>{
                "{\"file\":\"" + dir.path("a.png") +
                    "\",\"width\":64,\"height\":48,\"found\":false,\"markers\":[]}",
                "{\"file\":\"" + dir.path("b.jpg") +
                    "\",\"width\":80,\"height\":60,\"found\":false,\"markers\":[]}",
                "{\"file\":\"" + dir.path("c.ppm") +
                    "\",\"width\":64,\"height\":48,\"found\":false,\"markers\":[]}"}));
}

TEST_F(DetectTool, BadFilesAreNamedAndTheRestStillProcessed) {
  const Bytes whole = readFile(dir.path("a.png"));
  writeFile(dir.path("cut.png"), Bytes(whole.begin(), whole.begin() + 40));
  writeFile(dir.path("text.png"), "hello");
  writeFile(dir.path("huge.pgm"), "P5 70000 2 255\n");
  const RunResult r =
      run(detectTool, {dir.path("cut.png"), dir.path("a.png"), dir.path("text.png"),
                       dir.path("missing.jpg"), dir.path("huge.pgm"), dir.path("c.ppm")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{dir.path("a.png") + ": no marker",
                                                    dir.path("c.ppm") + ": no marker"}));
  const std::vector<std::string> errors = lines(r.err);
  ASSERT_EQ(errors.size(), 5u) << r.err;  // and the summary
  EXPECT_EQ(errors[0].rfind("ostrel-detect: " + dir.path("cut.png") + ": corrupt PNG", 0), 0u);
  EXPECT_EQ(errors[1], "ostrel-detect: " + dir.path("text.png") + ": " + unsupported);
  EXPECT_EQ(errors[2], "ostrel-detect: " + dir.path("missing.jpg") +
                           ": cannot open: No such file or directory");
  EXPECT_EQ(errors[3].rfind("ostrel-detect: " + dir.path("huge.pgm") + ": image too large", 0), 0u);
}

TEST_F(DetectTool, JsonReportsErrorsInLine) {
  writeFile(dir.path("text.png"), "hello");
  const RunResult r = run(detectTool, {"--json", dir.path("text.png"), dir.path("a.png")});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0],
            "{\"file\":\"" + dir.path("text.png") + "\",\"error\":\"" + unsupported + "\"}");
}

TEST_F(DetectTool, OverlayToAFileForOneImage) {
  const RunResult r = run(detectTool, {"--overlay", dir.path("o.png"), dir.path("c.ppm")});
  EXPECT_EQ(r.status, 0) << r.err;
  const imageio::ReadResult o = imageio::readImage(dir.path("o.png"));
  ASSERT_TRUE(o.ok()) << o.error;
  // Nothing found, so the overlay is the frame itself.
  EXPECT_EQ(o.image.pixels, greyFrame(64, 48, 0x40).pixels);
}

TEST_F(DetectTool, OverlaysIntoAFolderForSeveralImages) {
  const RunResult r =
      run(detectTool, {"--overlay", dir.path("out"), dir.path("a.png"), dir.path("c.ppm")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(imageio::readImage(dir.path("out/a-overlay.png")).ok());
  EXPECT_TRUE(imageio::readImage(dir.path("out/c-overlay.png")).ok());
}

// A name with an image or video extension stands for one picture: given for
// several inputs it is refused, and no folder of that name appears.
TEST_F(DetectTool, AnOverlayFileNameForSeveralImagesIsRefused) {
  for (const char *name : {"single.png", "single.JPG", "single.mp4"}) {
    const RunResult r =
        run(detectTool, {"--overlay", dir.path(name), dir.path("a.png"), dir.path("c.ppm")});
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_TRUE(contains(r.err, std::string("names one file, but 2 inputs were given"))) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path(name))) << name;
    EXPECT_EQ(r.out, "");
  }
}

// The overlay's data is what its name says: PNG or JPEG by the extension
// (PNG for a name without one); any other extension is refused before
// anything is searched, naming the formats the overlay is written as.
TEST_F(DetectTool, OverlaysAreWrittenInTheFormatTheirNameSays) {
  const Bytes pngSignature{0x89, 'P', 'N', 'G'}, jpegSignature{0xFF, 0xD8, 0xFF};
  const std::vector<std::pair<std::string, Bytes>> written = {{"o.png", pngSignature},
                                                              {"o.PNG", pngSignature},
                                                              {"o.jpg", jpegSignature},
                                                              {"o.JPEG", jpegSignature},
                                                              {"noextension", pngSignature}};
  for (const auto &[name, signature] : written) {
    const RunResult r = run(detectTool, {"--overlay", dir.path(name), dir.path("c.ppm")});
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    const Bytes file = readFile(dir.path(name));
    EXPECT_TRUE(file.size() > signature.size() &&
                std::equal(signature.begin(), signature.end(), file.begin()))
        << name;
    EXPECT_TRUE(imageio::readImage(dir.path(name)).ok()) << name;
  }
  for (const char *name : {"o.bmp", "o.ppm", "o.gif", "o.tiff"}) {
    const RunResult r = run(detectTool, {"--overlay", dir.path(name), dir.path("c.ppm")});
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_TRUE(contains(r.err,
                         "an image's overlay is written as PNG (.png) or JPEG (.jpg, "
                         ".jpeg), a video's as a video file"))
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path(name))) << name;
  }
}

// An overlay that cannot be written costs no result: the detections are
// printed, the overlay's failure named on stderr, and the exit status is 3.
TEST_F(DetectTool, AnUnwritableOverlayStillPrintsTheDetections) {
  writeFile(dir.path("blocker"), "a file where a folder should be");
  for (const bool json : {false, true}) {
    std::vector<std::string> args{"--overlay", dir.path("blocker/o.png"), dir.path("a.png")};
    if (json) args.insert(args.begin(), "--json");
    const RunResult r = run(detectTool, args);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(lines(r.out).size(), 1u) << r.out;
    EXPECT_TRUE(contains(r.out, json ? "\"found\":false" : ": no marker")) << r.out;
    EXPECT_TRUE(contains(r.err, "ostrel-detect: " + dir.path("a.png") + ": overlay not written: "))
        << r.err;
  }
  // The same for a folder of overlays that cannot be made.
  const RunResult folder = run(
      detectTool, {"--overlay", dir.path("blocker/out/"), dir.path("a.png"), dir.path("c.ppm")});
  EXPECT_EQ(folder.status, 3) << folder.err;
  EXPECT_EQ(lines(folder.out).size(), 2u) << folder.out;
  EXPECT_TRUE(contains(folder.err, "cannot create overlay folder")) << folder.err;
  // An unusable file outranks a lost overlay.
  writeFile(dir.path("text.png"), "hello");
  const RunResult both = run(
      detectTool, {"--overlay", dir.path("blocker/out/"), dir.path("a.png"), dir.path("text.png")});
  EXPECT_EQ(both.status, 1) << both.err;
}

// --min-score and --budget take ostrel_options' ranges; anything else is a
// wrong command line, named.
TEST(DetectToolUsage, MinScoreAndBudgetOutsideTheirRangesAreRefused) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--min-score", "1.5", "a.png"}, "--min-score 1.5: a score from 0 to 1"},
      {{"--min-score", "-0.1", "a.png"}, "--min-score -0.1: a score from 0 to 1"},
      {{"--min-score", "nan", "a.png"}, "--min-score nan: a score from 0 to 1"},
      {{"--min-score", "high", "a.png"}, "--min-score high: a score from 0 to 1"},
      {{"--budget", "-", "a.png"},
       "--budget -: a whole number (N > 0: work units, 0: no limit, -N: N units per pixel)"},
      {{"--budget", "2.5", "a.png"},
       "--budget 2.5: a whole number (N > 0: work units, 0: no limit, -N: N units per pixel)"},
      {{"--budget", "-2.5", "a.png"},
       "--budget -2.5: a whole number (N > 0: work units, 0: no limit, -N: N units per pixel)"},
      {{"--budget", "+5", "a.png"},
       "--budget +5: a whole number (N > 0: work units, 0: no limit, -N: N units per pixel)"},
      {{"--budget", "99999999999999999999", "a.png"},
       "--budget 99999999999999999999: a whole number (N > 0: work units, 0: no limit, -N: N "
       "units per pixel)"},
      {{"a.png", "--budget"}, "--budget needs a number"},
      {{"--compat", "--min-score", "0.5", "a.png"},
       "--min-score and --budget tune the validated markers; --compat gives findPattern's answer, "
       "which has neither"}};
  for (const auto &[args, message] : cases) {
    const RunResult r = run(detectTool, args);
    EXPECT_EQ(r.status, 2) << message;
    EXPECT_EQ(r.err.rfind("ostrel-detect: " + message + "\n", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// The address-space limit would stop the sanitizers' own reservations, so
// their builds leave this one out.
#if !defined(__SANITIZE_ADDRESS__)
// Headers of a few bytes claiming 26000 x 27000 pixels (2 GB as RGB) must be
// refused from the file's size, before any frame is allocated: under a 400 MB
// address-space limit the tool names the short file and carries on.
TEST_F(DetectTool, ShortFilesClaimingHugeFramesCostNoMemory) {
  writeFile(dir.path("huge.ppm"), "P6 26000 27000 255\n");
  writeFile(dir.path("huge.pgm"), "P5 26000 27000 255\n" + std::string(100, 'x'));
  const imageio::RgbImage small = greyFrame(16, 16, 50);
  ASSERT_EQ(imageio::writePng(dir.path("small.png"), small), "");
  writeJpeg(dir.path("small.jpg"), small, false, 90);
  // The same files with their headers changed to claim the huge size.
  Bytes png = readFile(dir.path("small.png"));
  Bytes jpeg = readFile(dir.path("small.jpg"));
  const auto bigEndian = [](Bytes &b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      b[at + i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
  };
  bigEndian(png, 16, 26000, 4);  // IHDR width; libpng checks the chunk's CRC
  bigEndian(png, 20, 27000, 4);
  bigEndian(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)), 4);
  writeFile(dir.path("huge.png"), png);
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      bigEndian(jpeg, i + 5, 27000, 2);
      bigEndian(jpeg, i + 7, 26000, 2);
      break;
    }
  }
  writeFile(dir.path("huge.jpg"), jpeg);

  const RunResult r =
      run("/bin/sh",
          {"-c", "ulimit -v 409600 && exec \"$0\" \"$@\"", detectTool, dir.path("huge.ppm"),
           dir.path("huge.pgm"), dir.path("huge.png"), dir.path("huge.jpg"), dir.path("a.png")});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(lines(r.out), std::vector<std::string>{dir.path("a.png") + ": no marker"}) << r.err;
  std::vector<std::string> errors = lines(r.err);
  ASSERT_EQ(errors.size(), 5u) << r.err;
  EXPECT_EQ(errors.back(), "ostrel-detect: found in 0 of 1 frame of 5 files (4 not usable)");
  errors.pop_back();
  for (const std::string &e : errors) {
    EXPECT_TRUE(contains(e, ": file too short for its size (26000 x 27000 needs at least")) << e;
  }
}
#endif

TEST(DetectToolUsage, WrongCommandLinesExitWithTwo) {
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{}, {"--bogus", "a.png"}, {"a.png", "--overlay"}, {"-", "-"}}) {
    const RunResult r = run(detectTool, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "usage: ostrel-detect")) << r.err;
  }
  const RunResult help = run(detectTool, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(contains(help.out, "--overlay"));
}

}  // namespace
}  // namespace ostrel::tooltest
