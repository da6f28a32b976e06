/* The tools' image reader for C programs: a PNG, JPEG or Netpbm file
 * (recognised by its content) read into a packed RGB frame, the layout that
 * findPattern takes. */
#ifndef OSTREL_IMAGEIO_READ_IMAGE_C_H
#define OSTREL_IMAGEIO_READ_IMAGE_C_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct imageio_rgb_frame {
  int32_t width;
  int32_t height;
  uint8_t *pixels; /* width * height * 3 bytes: red, green, blue; rows top to bottom */
  char error[256]; /* why there is no frame, when the read fails */
} imageio_rgb_frame;

/* 1 and a filled frame (release it with imageio_free_rgb), or 0 with `error`
 * set and no memory held. */
int imageio_read_rgb(const char *path, imageio_rgb_frame *frame);
void imageio_free_rgb(imageio_rgb_frame *frame);

#ifdef __cplusplus
}
#endif

#endif
