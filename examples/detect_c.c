/* A C host: reads an image (PNG, JPEG or Netpbm, with the tools' reader),
 * finds the marker, prints its corners.
 *   ostrel-example-c IMAGE */
#include <ostrel/ostrel.h>
#include <stdio.h>

#include "read_image_c.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s IMAGE\n", argv[0]);
    return 2;
  }
  imageio_rgb_frame frame;
  if (!imageio_read_rgb(argv[1], &frame)) {
    fprintf(stderr, "%s: %s\n", argv[1], frame.error);
    return 1;
  }
  const uint8_t *rgb = frame.pixels;

  const int32_t width = frame.width, height = frame.height;
  int32_t x[8], y[8];
  initOstrel(width, height);
  const int32_t found = findPattern(x, y, rgb, width, height);
  finishOstrel();

  if (!found) printf("no marker\n");
  for (int i = 0; found && i < 4; ++i) {
    printf("corner %d: outer (%d, %d) inner (%d, %d)\n", i, x[i], y[i], x[4 + i], y[4 + i]);
  }
  imageio_free_rgb(&frame);
  return 0;
}
