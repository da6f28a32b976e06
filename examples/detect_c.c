/* A C host: reads a PNG, finds the marker, prints its corners.
 *   ostrel-example-c IMAGE.png */
#include <ostrel/ostrel.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s IMAGE.png\n", argv[0]);
    return 2;
  }

  /* libpng's simplified API turns any PNG into 8-bit RGB rows. */
  png_image png;
  memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, argv[1])) {
    fprintf(stderr, "%s: %s\n", argv[1], png.message);
    return 1;
  }
  if (png.width > 65535 || png.height > 65535) {
    fprintf(stderr, "%s: too large\n", argv[1]);
    png_image_free(&png);
    return 1;
  }
  png.format = PNG_FORMAT_RGB;
  uint8_t *rgb = malloc(PNG_IMAGE_SIZE(png));
  if (!rgb || !png_image_finish_read(&png, NULL, rgb, 0, NULL)) {
    fprintf(stderr, "%s: %s\n", argv[1], rgb ? png.message : "out of memory");
    free(rgb);
    png_image_free(&png);
    return 1;
  }

  const int32_t width = (int32_t)png.width, height = (int32_t)png.height;
  int32_t x[8], y[8];
  initOstrel(width, height);
  const int32_t found = findPattern(x, y, rgb, width, height);
  finishOstrel();

  if (!found) printf("no marker\n");
  for (int i = 0; found && i < 4; ++i) {
    printf("corner %d: outer (%d, %d) inner (%d, %d)\n", i, x[i], y[i], x[4 + i], y[4 + i]);
  }
  free(rgb);
  return 0;
}
