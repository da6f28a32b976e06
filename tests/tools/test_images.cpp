/*
 * Makes a synthetic picture and writes it to disk as PNG or JPEG through libpng and libjpeg. For
 * PNG the pixels are first rearranged into complete rows of samples, together with a palette if
 * the layout needs one, and only then is the file opened and written. JPEG rows are instead
 * converted one at a time while the encoder takes them. A picture that has too many colours for a
 * palette, or a libpng error, ends in an exception.
 */
#include "test_images.h"

#include <png.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace ostrel::tooltest {

// Each channel has its own slope in x and y, and the casts wrap modulo 256. Pixel (0, 0) is 0, 40,
// 255 and pixel (1, 0) is 7, 42, 250; at x = 37 in the top row red wraps from 259 to 3.
imageio::RgbImage patternImage(int width, int height) {
  imageio::RgbImage img{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t *p = img.pixels.data() + (std::size_t(y) * width + x) * 3;
      p[0] = static_cast<std::uint8_t>(x * 7 + y * 3);
      p[1] = static_cast<std::uint8_t>(x * 2 + y * 11 + 40);
      p[2] = static_cast<std::uint8_t>(255 - x * 5 - y);
    }
  }
  return img;
}

namespace {

// The pointers in rows refer to the buffers owned by storage. Moving the struct keeps them valid,
// whereas a copy would still point into the original.
struct PngRows {
  std::vector<std::vector<png_byte>> storage;
  std::vector<png_bytep> rows;
};

// Turns the picture into the sample rows libpng expects and appends the colours it meets to
// palette. The palette must come in empty, because its size supplies the next index.
PngRows pngRows(const imageio::RgbImage &img, PngLayout layout, std::vector<png_color> &palette) {
  const bool alpha = layout.colourType & PNG_COLOR_MASK_ALPHA;
  const bool grey = !(layout.colourType & PNG_COLOR_MASK_COLOR);
  const bool indexed = layout.colourType == PNG_COLOR_TYPE_PALETTE;
  const int bytesPerSample = layout.bitDepth == 16 ? 2 : 1;
  std::map<int, int> paletteIndex;
  PngRows out;
  for (int y = 0; y < img.height; ++y) {
    std::vector<png_byte> row;
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t *p = img.pixels.data() + (std::size_t(y) * img.width + x) * 3;
      std::vector<int> samples;
      if (indexed) {
        // The three channels are packed into one map key, so 1, 2, 3 becomes 0x010203. A colour
        // gets its index at first sight and keeps it for later pixels.
        const int key = p[0] << 16 | p[1] << 8 | p[2];
        if (!paletteIndex.count(key)) {
          paletteIndex[key] = static_cast<int>(palette.size());
          palette.push_back({p[0], p[1], p[2]});
        }
        samples.push_back(paletteIndex[key]);
      } else if (grey) {
        samples.push_back(p[0]);
      } else {
        samples.insert(samples.end(), {p[0], p[1], p[2]});
      }
      if (alpha) samples.push_back(77);
      for (int s : samples) {
        // 16-bit samples repeat the byte, so that stripping to 8 bits gives it back.
        for (int b = 0; b < bytesPerSample; ++b) row.push_back(static_cast<png_byte>(s));
      }
    }
    out.storage.push_back(std::move(row));
  }
  // Indices above 255 would not fit the single byte stored for them. This throws before the caller
  // has opened a file.
  if (palette.size() > 256) throw std::runtime_error("too many colours for a palette");
  for (auto &row : out.storage) out.rows.push_back(row.data());
  return out;
}

}  // namespace

void writePngAs(const std::string &path, const imageio::RgbImage &img, PngLayout layout) {
  std::vector<png_color> palette;
  // Built before the file is opened and before setjmp, so a throw here leaves nothing to close and
  // a later longjmp skips no destructor of these vectors.
  PngRows rows = pngRows(img, layout, palette);
  std::FILE *file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no handlers of its own installed, libpng reports errors by jumping back here. The branch
  // releases both libpng structs and the file before it throws.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("writing the test PNG failed");
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, img.width, img.height, layout.bitDepth, layout.colourType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // An indexed PNG needs its palette set before png_write_info writes the header chunks.
  if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  png_write_info(png, info);
  png_write_image(png, rows.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

void writeJpeg(const std::string &path, const imageio::RgbImage &img, bool grey, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error manager has to be in place before jpeg_create_compress, which can itself report an
  // error.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  std::FILE *file = std::fopen(path.c_str(), "wb");
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(img.width);
  info.image_height = static_cast<JDIMENSION>(img.height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; the quality follows because the
  // defaults would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(std::size_t(img.width) * 3);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    const std::uint8_t *src = img.pixels.data() + std::size_t(info.next_scanline) * img.width * 3;
    for (int x = 0; x < img.width; ++x) {
      if (grey) {
        // Grey samples are packed into the first width bytes; the rest of the colour-sized row
        // goes unused.
        row[x] = src[x * 3];
      } else {
        for (int c = 0; c < 3; ++c) row[x * 3 + c] = src[x * 3 + c];
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

}  // namespace ostrel::tooltest
