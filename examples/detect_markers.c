/* A C host of the detector interface: reads an image (PNG, JPEG or Netpbm,
 * with the tools' reader), prints every validated marker with its id, score and
 * sub-pixel corners, and its pose for a camera and a printed side given on
 * the command line.
 *   ostrel-example-detector IMAGE [FX FY CX CY SIDE] */
#include <ostrel/detector.h>
#include <stdio.h>
#include <stdlib.h>

#include "read_image_c.h"

int main(int argc, char **argv) {
  if (argc != 2 && argc != 7) {
    fprintf(stderr, "usage: %s IMAGE [FX FY CX CY SIDE]\n", argv[0]);
    return 2;
  }
  imageio_rgb_frame frame;
  if (!imageio_read_rgb(argv[1], &frame)) {
    fprintf(stderr, "%s: %s\n", argv[1], frame.error);
    return 1;
  }
  ostrel_detector *d = ostrel_detector_create();
  ostrel_image image = {frame.pixels, frame.width, frame.height, frame.width * 3, OSTREL_RGB8};
  ostrel_marker markers[4];
  const int32_t n = ostrel_detect(d, &image, NULL, markers, 4); /* best first; < 0: error */
  if (n < 0) fprintf(stderr, "%s: %s\n", argv[1], ostrel_error_string(n));
  if (n == 0) printf("no marker\n");
  for (int32_t i = 0; i < n; ++i) {
    printf("marker %d: id %d, score %.2f, outer corner 0 at (%.2f, %.2f)\n", i, (int)markers[i].id,
           markers[i].score, markers[i].outer[0][0], markers[i].outer[0][1]);
    if (argc == 7) {
      ostrel_camera camera = {
          atof(argv[2]), atof(argv[3]), atof(argv[4]), atof(argv[5]), {0, 0, 0, 0, 0}};
      ostrel_pose pose;
      if (ostrel_estimate_pose(&markers[i], &camera, atof(argv[6]), &pose) == 1)
        printf("marker %d: %.3f away, reprojection error %.2f px\n", i, pose.translation[2],
               pose.reprojection_error);
    }
  }
  ostrel_detector_destroy(d);
  imageio_free_rgb(&frame);
  return n < 0;
}
