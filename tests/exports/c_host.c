/* A host written in C: the public header must compile as C (C99, pedantic)
 * and the shared library must link and run from it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <ostrel/ostrel.h>

int main(void) {
  enum { W = 48, H = 36 };
  static uint8_t image[W * H * 3];
  int32_t x[8], y[8];
  int i;
  memset(image, 200, sizeof image);
  for (i = 0; i < 8; ++i) x[i] = y[i] = -1;

  if (findPattern(x, y, image, W, H) != 0) return 1; /* not initialised yet */
  initOstrel(W, H);
  if (findPattern(x, y, image, W, H) != 0) return 2; /* uniform frame */
  if (findPattern(x, y, image, W + 1, H) != 0) return 3; /* wrong size */
  finishOstrel();
  for (i = 0; i < 8; ++i)
    if (x[i] != -1 || y[i] != -1) return 4;
  puts("c host ok");
  return 0;
}
