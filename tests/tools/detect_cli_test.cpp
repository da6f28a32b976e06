// ostrel-detect run as a user runs it: one result per file, errors named by
// file, exit status 0 unless a file could not be used, overlays written.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "read_image.h"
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
  EXPECT_EQ(r.err, "");  // no progress bar when stderr is not a terminal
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
  ASSERT_EQ(errors.size(), 4u) << r.err;
  EXPECT_EQ(errors[0].rfind("ostrel-detect: " + dir.path("cut.png") + ": corrupt PNG", 0), 0u);
  EXPECT_EQ(errors[1], "ostrel-detect: " + dir.path("text.png") +
                           ": unsupported format (not PNG, JPEG or PPM/PGM)");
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
  EXPECT_EQ(out[0], "{\"file\":\"" + dir.path("text.png") +
                        "\",\"error\":\"unsupported format (not PNG, JPEG or PPM/PGM)\"}");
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

TEST_F(DetectTool, OverlayAsJpegByItsName) {
  const RunResult r = run(detectTool, {"--overlay", dir.path("o.jpg"), dir.path("c.ppm")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir.path("o.jpg")).at(0), 0xFF);  // a JPEG's first byte
  EXPECT_TRUE(imageio::readImage(dir.path("o.jpg")).ok());
}

TEST_F(DetectTool, AnUnwritableOverlayIsAnError) {
  writeFile(dir.path("blocker"), "a file where a folder should be");
  const RunResult r = run(detectTool, {"--overlay", dir.path("blocker/o.png"), dir.path("a.png")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.err, "overlay not written")) << r.err;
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
  const std::vector<std::string> errors = lines(r.err);
  ASSERT_EQ(errors.size(), 4u) << r.err;
  for (const std::string &e : errors) {
    EXPECT_TRUE(contains(e, ": file too short for its size (26000 x 27000 needs at least")) << e;
  }
}
#endif

TEST(DetectToolUsage, WrongCommandLinesExitWithTwo) {
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{}, {"--bogus", "a.png"}, {"a.png", "--overlay"}}) {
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
