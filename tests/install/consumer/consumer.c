/* A host built against an installed Ostrel: sets the library up, looks at a
 * blank frame (no marker: result 0, outputs untouched) and tears it down. */
#include <ostrel/ostrel.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  static uint8_t frame[48 * 64 * 3];
  int32_t x[8], y[8];
  memset(frame, 200, sizeof frame);
  for (int i = 0; i < 8; ++i) x[i] = y[i] = -1;
  initOstrel(64, 48);
  const int32_t found = findPattern(x, y, frame, 64, 48);
  finishOstrel();
  for (int i = 0; i < 8; ++i) {
    if (x[i] != -1 || y[i] != -1) return 1;
  }
  printf("installed ostrel: %s\n", found ? "marker found" : "no marker in a blank frame");
  return found ? 1 : 0;
}
