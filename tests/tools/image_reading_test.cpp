// Reading images: every PNG layout, JPEG and Netpbm variant ends up as the
// same packed RGB frame, and every damaged, unsupported or oversized file
// ends in a clear error instead of a crash or a patched-up picture.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <string>

#include "image_format.h"
#include "read_image.h"
#include "test_images.h"
#include "tool_files.h"
#include "write_png.h"

namespace ostrel::tooltest {
namespace {

using imageio::readImage;
using imageio::RgbImage;

// Writes small picture files into a temporary folder, reads each with readImage and compares size
// and pixels, or the error, with what the file should give. Good files come from the PNG and JPEG
// writers or are spelled out byte by byte; bad ones are built with headers that claim too much,
// cut short, or altered at random. The helpers for chunks and headers keep checksums and layout
// valid, so that the reader gets as far as the claim under test. Errors are compared by their
// beginning, for which this function looks for the prefix at position 0 only.
bool startsWith(const std::string &s, const std::string &prefix) { return s.rfind(prefix, 0) == 0; }

// Gives the picture expected from a grey file, with the red value in all three channels. It steps
// by three and so needs complete pixels.
RgbImage greyOfRed(const RgbImage &img) {
  RgbImage out = img;
  for (std::size_t i = 0; i < out.pixels.size(); i += 3)
    out.pixels[i + 1] = out.pixels[i + 2] = out.pixels[i];
  return out;
}

// The flag grey says that the layout cannot hold colour, so the expected picture is the grey one.
struct PngCase {
  const char *name;
  PngLayout layout;
  bool grey;
};

class PngLayouts : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngLayouts, ReadAsEightBitRgb) {
  const PngCase c = GetParam();
  TempDir dir;
  // Odd sizes on purpose: a row has 13 * 3 = 39 bytes, so code that pads rows to a multiple of
  // four would shift the pixels. The 117 pixels also fit a palette of 256 colours without loss.
  const RgbImage img = patternImage(13, 9);
  writePngAs(dir.path("a.png"), img, c.layout);
  const imageio::ReadResult r = readImage(dir.path("a.png"));
  ASSERT_TRUE(r.ok()) << r.error;
  const RgbImage expected = c.grey ? greyOfRed(img) : img;
  EXPECT_EQ(r.image.width, 13);
  EXPECT_EQ(r.image.height, 9);
  EXPECT_EQ(r.image.pixels, expected.pixels);
}

// Every layout must come back exactly, with alpha dropped and 16 bits brought down to 8. The names
// become part of the test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PngLayouts,
    ::testing::Values(PngCase{"rgb8", {PNG_COLOR_TYPE_RGB, 8, false}, false},
                      PngCase{"rgb8interlaced", {PNG_COLOR_TYPE_RGB, 8, true}, false},
                      PngCase{"rgb16", {PNG_COLOR_TYPE_RGB, 16, false}, false},
                      PngCase{"rgba8", {PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, false},
                      PngCase{"rgba16", {PNG_COLOR_TYPE_RGB_ALPHA, 16, true}, false},
                      PngCase{"grey8", {PNG_COLOR_TYPE_GRAY, 8, false}, true},
                      PngCase{"grey16", {PNG_COLOR_TYPE_GRAY, 16, false}, true},
                      PngCase{"greyalpha8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false}, true},
                      PngCase{"palette8", {PNG_COLOR_TYPE_PALETTE, 8, false}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PngWriting, RoundTripsOddSizes) {
  TempDir dir;
  // One single pixel, one wide and one tall picture; the sizes are odd so that rows do not end on
  // even boundaries.
  for (const auto &[w, h] : {std::pair{1, 1}, {17, 5}, {3, 31}}) {
    const RgbImage img = patternImage(w, h);
    ASSERT_EQ(imageio::writePng(dir.path("b.png"), img), "");
    const imageio::ReadResult r = readImage(dir.path("b.png"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.image.pixels, img.pixels) << w << "x" << h;
  }
}

TEST(PngWriting, ReportsAnUnwritablePath) {
  TempDir dir;
  // The folder does not exist, and writePng is expected to report that instead of creating it.
  const std::string problem = imageio::writePng(dir.path("missing/b.png"), patternImage(4, 4));
  EXPECT_TRUE(startsWith(problem, "cannot create")) << problem;
}

// A smooth picture, which JPEG keeps within a few levels.
RgbImage gradientImage(int width, int height) {
  RgbImage img{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t *p = img.pixels.data() + (std::size_t(y) * width + x) * 3;
      // The sums have to stay within a byte: 60 + x allows widths up to 196 and 90 + y heights up
      // to 166. Pixel (10, 4) becomes 70, 94, 195.
      p[0] = static_cast<std::uint8_t>(60 + x), p[1] = static_cast<std::uint8_t>(90 + y),
      p[2] = static_cast<std::uint8_t>(200 - x / 2);
    }
  }
  return img;
}

// Both pictures must have the same size and at least one pixel, since b is indexed by a's length
// and the sum is divided by it. The bytes are promoted to int before subtracting, so 100 - 250 is
// -150 and does not wrap.
double meanDifference(const RgbImage &a, const RgbImage &b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(a.pixels[i] - b.pixels[i]);
  return sum / static_cast<double>(a.pixels.size());
}

TEST(Jpeg, ColourAndGreyFilesReadAsRgb) {
  TempDir dir;
  const RgbImage img = gradientImage(37, 21);
  for (const bool grey : {false, true}) {
    writeJpeg(dir.path("c.jpg"), img, grey, 98);
    const imageio::ReadResult r = readImage(dir.path("c.jpg"));
    ASSERT_TRUE(r.ok()) << r.error;
    // Fatal, because meanDifference below relies on equal sizes.
    ASSERT_EQ(r.image.width, 37);
    ASSERT_EQ(r.image.height, 21);
    // JPEG loses detail even at quality 98, so the mean difference is bounded where the PNG tests
    // ask for equality.
    EXPECT_LT(meanDifference(r.image, grey ? greyOfRed(img) : img), 2.0) << grey;
    if (grey) {
      // The levels may be off, but the three channels of a grey file must still agree exactly.
      EXPECT_EQ(r.image.pixels, greyOfRed(r.image).pixels);
    }
  }
}

struct NetpbmCase {
  const char *name;
  // A std::string rather than a C string, as the binary variants contain zero bytes.
  std::string file;
  int width, height;
  std::vector<std::uint8_t> pixels;
};

class NetpbmVariants : public ::testing::TestWithParam<NetpbmCase> {};

TEST_P(NetpbmVariants, ReadAsEightBitRgb) {
  const NetpbmCase &c = GetParam();
  TempDir dir;
  writeFile(dir.path("d.pnm"), c.file);
  const imageio::ReadResult r = readImage(dir.path("d.pnm"));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.image.width, c.width);
  EXPECT_EQ(r.image.height, c.height);
  EXPECT_EQ(r.image.pixels, c.pixels);
}

// Builds binary content from numbers. A string literal converted to std::string would end at its
// first zero byte.
std::string raw(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Samples are scaled to 0..255 and rounded: 7 of 15 gives 7 * 255 / 15 = 119, and the 16-bit
// 0x8000, high byte first, gives 127.502 and so 128. In bitmaps 1 is black; 0xA0 is 1010 0000,
// whose first three bits are the pixels 1 0 1. The last case has alpha 0 and still keeps its
// colour, so alpha is dropped and not blended in.
INSTANTIATE_TEST_SUITE_P(
    Variants, NetpbmVariants,
    ::testing::Values(
        NetpbmCase{"rawPixmap",
                   "P6\n2 1\n255\n" + raw({1, 2, 3, 250, 251, 252}),
                   2,
                   1,
                   {1, 2, 3, 250, 251, 252}},
        NetpbmCase{"plainPixmap",
                   "P3\n# a comment\n1 2\n255\n9 8 7\n0 128 255\n",
                   1,
                   2,
                   {9, 8, 7, 0, 128, 255}},
        NetpbmCase{"sixteenBitPixmap",
                   "P6 1 1 65535\n" + raw({0xFF, 0xFF, 0x80, 0x00, 0, 0}),
                   1,
                   1,
                   {255, 128, 0}},
        NetpbmCase{"rawGreymap",
                   "P5 3 1 255\n" + raw({0, 100, 255}),
                   3,
                   1,
                   {0, 0, 0, 100, 100, 100, 255, 255, 255}},
        NetpbmCase{"plainGreymapMaxval15",
                   "P2 3 1 15\n0 7 15\n",
                   3,
                   1,
                   {0, 0, 0, 119, 119, 119, 255, 255, 255}},
        NetpbmCase{"plainBitmap", "P1\n3 1\n1 0 1\n", 3, 1, {0, 0, 0, 255, 255, 255, 0, 0, 0}},
        NetpbmCase{"rawBitmap", "P4 3 1\n" + raw({0xA0}), 3, 1, {0, 0, 0, 255, 255, 255, 0, 0, 0}},
        NetpbmCase{"arbitraryMapWithAlpha",
                   "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" +
                       raw({10, 20, 30, 0}),
                   1,
                   1,
                   {10, 20, 30}}),
    [](const auto &info) { return std::string(info.param.name); });

// One PNG chunk with its length and checksum.
std::string pngChunk(const std::string &type, const std::string &data) {
  // PNG stores numbers with the high byte first: 300 becomes 00 00 01 2C. The shift binds tighter
  // than &, so no brackets are needed.
  auto bigEndian = [](std::uint32_t v) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
    return out;
  };
  // The checksum covers type and data together, but not the length.
  const std::string body = type + data;
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef *>(body.data()), static_cast<uInt>(body.size())));
  // The length counts the data alone, without the four letters of the type.
  return bigEndian(static_cast<std::uint32_t>(data.size())) + body + bigEndian(crc);
}

// A PNG signature and header claiming the given size, with correct
// checksums, followed by a token data chunk when `withData`.
std::string pngHeader(std::uint32_t width, std::uint32_t height, bool withData = true) {
  std::string ihdr;
  // Width comes before height in this header, each as four bytes with the high one first.
  for (const std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) ihdr += static_cast<char>(v >> shift & 0xFF);
  }
  // Bit depth 8 and colour type 2, which is plain RGB; the zeros are the compression, filter and
  // interlace fields.
  ihdr += raw({8, 2, 0, 0, 0});
  std::string out = raw({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}) + pngChunk("IHDR", ihdr);
  // The chunk is well formed but holds just eight bytes, far too few for any of the sizes claimed
  // by the callers.
  if (withData) out += pngChunk("IDAT", raw({0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
  return out;
}

// A real JPEG whose frame header is changed to claim another size.
std::string jpegClaiming(int width, int height) {
  TempDir dir;
  writeJpeg(dir.path("e.jpg"), gradientImage(16, 16), false, 90);
  const Bytes b = readFile(dir.path("e.jpg"));
  std::string s(b.begin(), b.end());
  // FF C0 starts the frame header of a baseline JPEG. Two bytes of marker, two of length and one
  // of precision come before the size, which explains the offsets from 5 on.
  const std::size_t sof = s.find(raw({0xFF, 0xC0}));
  // Height comes first in a JPEG, then width, each in two bytes: 26000 is 0x6590 and is stored as
  // 65 90. Values above 65535 cannot be expressed.
  s[sof + 5] = static_cast<char>(height >> 8), s[sof + 6] = static_cast<char>(height & 0xFF);
  s[sof + 7] = static_cast<char>(width >> 8), s[sof + 8] = static_cast<char>(width & 0xFF);
  return s;
}

std::string fileOf(const std::string &path) {
  const Bytes b = readFile(path);
  return std::string(b.begin(), b.end());
}

struct BadCase {
  const char *name;
  std::string content;
  // Just the beginning of the message, so that the details after it may vary.
  std::string errorStart;
};

class BadFiles : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFiles, GiveAClearError) {
  const BadCase &c = GetParam();
  TempDir dir;
  // The name has no extension, so the format can only be told from the content.
  writeFile(dir.path("bad"), c.content);
  const imageio::ReadResult r = readImage(dir.path("bad"));
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(startsWith(r.error, c.errorStart)) << r.error;
  // A refused file must not leave part of a picture behind for a caller to use.
  EXPECT_TRUE(r.image.pixels.empty());
}

// The too large cases break either a limit on one side (70000 x 10 has few pixels) or one on the
// total (60000 x 60000 is 3.6 billion). 26000 x 27000, about 702 million pixels, passes both, so
// there only the length of the file can give the claim away. The short row has 20 of the 4 * 4 * 3
// = 48 bytes it needs.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFiles,
    ::testing::Values(
        BadCase{"empty", "", "empty file"}, BadCase{"text", "hello, world\n", "unsupported format"},
        BadCase{"gif", "GIF89a\x01\x00\x01\x00", "unsupported format"},
        BadCase{"pngSignatureOnly", raw({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}),
                "corrupt PNG"},
        BadCase{"pngHeaderOnly", pngHeader(20, 10, false), "corrupt PNG"},
        BadCase{"pngDataMissing", pngHeader(20, 10), "corrupt PNG"},
        BadCase{"pngTooWide", pngHeader(70000, 10), "image too large (70000 x 10"},
        BadCase{"pngTooManyPixels", pngHeader(60000, 60000), "image too large (60000 x 60000"},
        BadCase{"jpegMarkerOnly", raw({0xFF, 0xD8, 0xFF}), "corrupt JPEG"},
        BadCase{"jpegTooManyPixels", jpegClaiming(65000, 65000), "image too large (65000 x 65000"},
        BadCase{"pixmapHeaderOnly", "P6\n4 4\n255\n", "corrupt PPM/PGM"},
        BadCase{"pixmapShortRow", "P6 4 4 255\n" + std::string(20, 'x'), "corrupt PPM/PGM"},
        BadCase{"pixmapBadHeader", "P6 four 4 255\n", "corrupt PPM/PGM"},
        BadCase{"pixmapNoPixels", "P6 0 4 255\n", "corrupt PPM/PGM"},
        BadCase{"pixmapTooWide", "P6 70000 1 255\n", "image too large (70000 x 1"},
        BadCase{"pixmapTooManyPixels", "P5 40000 40000 255\n", "image too large (40000 x 40000"},
        // A short file claiming a size that fits the limits is refused before
        // its frame is allocated, whatever its format.
        BadCase{"pixmapClaimsMore", "P6 26000 27000 255\n", "corrupt PPM/PGM: file too short"},
        BadCase{"greymapClaimsMore", "P5 26000 27000 65535\n" + std::string(4000, 'x'),
                "corrupt PPM/PGM: file too short"},
        BadCase{"bitmapClaimsMore", "P4 26000 27000\n" + std::string(4000, 'x'),
                "corrupt PPM/PGM: file too short"},
        BadCase{"plainPixmapClaimsMore", "P3 26000 27000 255\n1 2 3\n",
                "corrupt PPM/PGM: file too short"},
        BadCase{"plainBitmapClaimsMore", "P1 26000 27000\n0101\n",
                "corrupt PPM/PGM: file too short"},
        BadCase{"arbitraryMapClaimsMore",
                "P7\nWIDTH 26000\nHEIGHT 27000\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                "corrupt PPM/PGM: file too short"},
        BadCase{"pngClaimsMore", pngHeader(26000, 27000), "corrupt PNG: file too short"},
        BadCase{"jpegClaimsMore", jpegClaiming(26000, 27000), "corrupt JPEG: file too short"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BadFiles, MissingFileAndFolder) {
  TempDir dir;
  EXPECT_TRUE(startsWith(readImage(dir.path("nothing.png")).error, "cannot open"));
  // A folder gets a different message from a missing file: the complaint is about reading, not
  // about opening.
  EXPECT_TRUE(startsWith(readImage(dir.root()).error, "cannot read"));
}

// Every cut of a valid file is refused, never read past its end, and never
// ends the process; the whole file still reads.
TEST(BadFiles, EveryTruncationIsRefused) {
  TempDir dir;
  const RgbImage img = gradientImage(19, 11);
  ASSERT_EQ(imageio::writePng(dir.path("f.png"), img), "");
  writeJpeg(dir.path("f.jpg"), img, false, 90);
  // The single line break after 255 ends the header, and the very next byte is the first pixel.
  std::string ppm = "P6 19 11 255\n";
  ppm.append(img.pixels.begin(), img.pixels.end());
  writeFile(dir.path("f.ppm"), ppm);

  for (const char *name : {"f.png", "f.jpg", "f.ppm"}) {
    const std::string whole = fileOf(dir.path(name));
    // The uncut file must read first; otherwise the refusals below would prove nothing about the
    // cuts.
    ASSERT_TRUE(readImage(dir.path(name)).ok()) << name;
    // Starts at 1, as the empty file has its own case above, and goes up to one byte short of the
    // whole, so even a missing last byte has to be noticed.
    for (std::size_t n = 1; n < whole.size(); ++n) {
      writeFile(dir.path("cut"), whole.substr(0, n));
      const imageio::ReadResult r = readImage(dir.path("cut"));
      EXPECT_FALSE(r.ok()) << name << " cut to " << n << " bytes";
    }
  }
}

// Damaged bytes anywhere: the reader may accept or refuse, but always returns.
TEST(BadFiles, FlippedBytesNeverCrash) {
  TempDir dir;
  const RgbImage img = gradientImage(23, 17);
  ASSERT_EQ(imageio::writePng(dir.path("g.png"), img), "");
  writeJpeg(dir.path("g.jpg"), img, false, 90);
  std::string ppm = "P6 23 17 255\n";
  ppm.append(img.pixels.begin(), img.pixels.end());
  writeFile(dir.path("g.ppm"), ppm);
  // A fixed seed makes the damage the same on every run with the same C library, so a failure can
  // be repeated.
  std::srand(12345);
  for (const char *name : {"g.png", "g.jpg", "g.ppm"}) {
    const std::string whole = fileOf(dir.path(name));
    for (int trial = 0; trial < 300; ++trial) {
      std::string damaged = whole;
      for (int k = 0; k < 3; ++k) {
        // XOR with 1 to 255 is never a no-op, so each step alters the byte it hits. Two steps may
        // hit the same byte.
        damaged[static_cast<std::size_t>(std::rand()) % damaged.size()] ^=
            static_cast<char>(1 + std::rand() % 255);
      }
      // Every trial starts from a fresh copy of the whole file and overwrites this one, so damage
      // does not add up from trial to trial.
      writeFile(dir.path("damaged"), damaged);
      const imageio::ReadResult r = readImage(dir.path("damaged"));
      if (r.ok()) {
        // A damaged Netpbm header may still name a (different) valid size.
        EXPECT_EQ(r.image.pixels.size(), std::size_t(r.image.width) * r.image.height * 3);
      } else {
        // A refusal has to say why; an empty message would leave a caller with nothing to report.
        EXPECT_FALSE(r.error.empty());
      }
    }
  }
}

TEST(Formats, RecognisedByContentAndFoldersByExtension) {
  const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const std::uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0};
  const std::uint8_t pgm[] = {'P', '5'}, pam[] = {'P', '7'}, notPnm[] = {'P', '8'};
  EXPECT_EQ(imageio::sniffFormat(png, 8), imageio::ImageFormat::png);
  // Seven of the eight signature bytes are not enough to count as PNG, and the length passed in
  // has to be respected although the eighth byte is there.
  EXPECT_EQ(imageio::sniffFormat(png, 7), imageio::ImageFormat::unknown);
  EXPECT_EQ(imageio::sniffFormat(jpeg, 4), imageio::ImageFormat::jpeg);
  // For Netpbm the two characters of the magic number decide; P8 below shows that the digit is
  // checked as well.
  EXPECT_EQ(imageio::sniffFormat(pgm, 2), imageio::ImageFormat::netpbm);
  EXPECT_EQ(imageio::sniffFormat(pam, 2), imageio::ImageFormat::netpbm);
  EXPECT_EQ(imageio::sniffFormat(notPnm, 2), imageio::ImageFormat::unknown);

  // Upper and lower case are treated alike, and a dot in a folder name does no harm.
  for (const char *yes : {"a.png", "b.JPG", "dir.x/c.jpeg", "d.ppm", "e.PGM", "f.pbm", "g.pam"}) {
    EXPECT_TRUE(imageio::hasImageExtension(yes)) << yes;
  }
  // Only the last extension of the last path part counts: png has no dot, dir.png is a folder, and
  // b.png.bak ends in bak.
  for (const char *no : {"a.txt", "png", "dir.png/readme", "b.png.bak", ".hidden"}) {
    EXPECT_FALSE(imageio::hasImageExtension(no)) << no;
  }
}

}  // namespace
}  // namespace ostrel::tooltest
