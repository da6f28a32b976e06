#include "lens_distortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel::render {
namespace {

struct Known {
  double k1, k2, p1, p2, k3;
  PointF ideal, distorted;  // normalised, worked by hand from the model
};

// Each coefficient moves a known point where the model's formula says.
TEST(LensDistortion, MovesKnownPointsWhereTheModelSays) {
  const Known cases[] = {
      // r^2 = 0.25: radial factor 1 - 0.2 * 0.25 = 0.95
      {-0.2, 0, 0, 0, 0, {0.5, 0.0}, {0.475, 0.0}},
      // r^4 = 0.0625: 1 + 0.1 * 0.0625 = 1.00625
      {0, 0.1, 0, 0, 0, {0.5, 0.0}, {0.503125, 0.0}},
      // r^6 = 0.015625: 1 + 0.05 * 0.015625
      {0, 0, 0, 0, 0.05, {0.5, 0.0}, {0.500390625, 0.0}},
      // r^2 = 0.29: x + 2 p1 x y + p2 (r^2 + 2 x^2) = 0.5 + 0.002 + 0.0158,
      //             y + p1 (r^2 + 2 y^2) + 2 p2 x y = 0.2 + 0.0037 + 0.004
      {0, 0, 0.01, 0.02, 0, {0.5, 0.2}, {0.5178, 0.2077}},
      // r^2 = 0.17, radial 1 - 0.3 * 0.17 = 0.949: (-0.3796, 0.0949)
      {-0.3, 0, 0, 0, 0, {-0.4, 0.1}, {-0.3796, 0.0949}},
  };
  for (const Known &k : cases) {
    const LensModel lens{500, 400, 320, 240, k.k1, k.k2, k.p1, k.p2, k.k3};
    const PointF d = distortNormalised(lens, k.ideal);
    EXPECT_NEAR(d.x, k.distorted.x, 1e-12);
    EXPECT_NEAR(d.y, k.distorted.y, 1e-12);
    // In pixels through the focal lengths and the principal point.
    const PointF p = distort(lens, {320 + 500 * k.ideal.x, 240 + 400 * k.ideal.y});
    EXPECT_NEAR(p.x, 320 + 500 * k.distorted.x, 1e-9);
    EXPECT_NEAR(p.y, 240 + 400 * k.distorted.y, 1e-9);
  }
}

struct Camera {
  int width, height;
  double k1, k2, p1, p2, k3;
};

LensModel lensOf(const Camera &c) {
  const double f = 0.9 * c.width;
  return {f, f, (c.width - 1) / 2.0, (c.height - 1) / 2.0, c.k1, c.k2, c.p1, c.p2, c.k3};
}

class Undistortion : public ::testing::TestWithParam<Camera> {};

// Every pixel of the frame, its corners included, is undistorted to an ideal
// point whose distorted image is that pixel within 1e-6 px: wherever the
// model has a ray for it. A ray is missing only beyond the fold of a lens
// without higher terms, and there the undistortion says so.
TEST_P(Undistortion, InvertsTheModelOverTheWholeFrame) {
  const Camera c = GetParam();
  const LensModel lens = lensOf(c);
  const double fold = foldRadius(lens);
  const double foldImage =
      std::isinf(fold)
          ? fold
          : fold * (1 + c.k1 * fold * fold + c.k2 * std::pow(fold, 4) + c.k3 * std::pow(fold, 6));
  const bool radialOnly = c.p1 == 0 && c.p2 == 0;
  int missing = 0;
  for (int y = 0; y <= c.height; y += c.height / 48) {
    for (int x = 0; x <= c.width; x += c.width / 64) {
      const PointF p{std::min<double>(x, c.width - 1), std::min<double>(y, c.height - 1)};
      const Undistorted u = undistort(lens, p);
      const double rd = std::hypot((p.x - lens.cx) / lens.fx, (p.y - lens.cy) / lens.fy);
      if (radialOnly) {
        EXPECT_EQ(u.converged, rd < foldImage) << p.x << "," << p.y;
      }
      if (!u.converged) {
        ++missing;
        continue;
      }
      const PointF back = distort(lens, u.point);
      ASSERT_NEAR(back.x, p.x, 1e-6) << p.x << "," << p.y;
      ASSERT_NEAR(back.y, p.y, 1e-6) << p.x << "," << p.y;
      // The near branch: the ideal ray lies inside the fold.
      EXPECT_LT(std::hypot((u.point.x - lens.cx) / lens.fx, (u.point.y - lens.cy) / lens.fy), fold);
    }
  }
  // Only the 640 x 480 frame with k1 = -0.35 and nothing else reaches beyond the fold.
  const bool folds = c.width == 640 && c.k1 == -0.35 && c.k2 == 0;
  EXPECT_EQ(missing > 0, folds);
  // The four corners of the frame.
  for (const PointF corner : {PointF{0, 0}, PointF{c.width - 1.0, 0}, PointF{0, c.height - 1.0},
                              PointF{c.width - 1.0, c.height - 1.0}}) {
    EXPECT_EQ(undistort(lens, corner).converged, !folds) << corner.x << "," << corner.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Lenses, Undistortion,
                         ::testing::Values(Camera{640, 480, -0.35, 0, 0, 0, 0},
                                           Camera{1920, 1080, -0.35, 0, 0, 0, 0},
                                           Camera{640, 480, -0.35, 0.1, 0.002, -0.001, 0},
                                           Camera{1920, 1080, -0.35, 0.12, -0.001, 0.002, -0.01},
                                           Camera{640, 480, -0.2, 0.05, 0, 0, 0},
                                           Camera{640, 480, 0.15, 0, 0, 0, 0},
                                           Camera{1920, 1080, -0.1, 0, 0.003, 0.003, 0.02}));

// Ideal points inside the fold go out and come back.
TEST(LensDistortion, DistortThenUndistortReturnsThePoint) {
  const LensModel lens{576, 576, 319.5, 239.5, -0.35, 0, 0, 0, 0};
  for (double y = -40; y <= 520; y += 20) {
    for (double x = -60; x <= 700; x += 20) {
      if (std::hypot((x - lens.cx) / lens.fx, (y - lens.cy) / lens.fy) > 0.95) continue;
      const Undistorted u = undistort(lens, distort(lens, {x, y}));
      ASSERT_TRUE(u.converged) << x << "," << y;
      EXPECT_NEAR(u.point.x, x, 1e-6);
      EXPECT_NEAR(u.point.y, y, 1e-6);
    }
  }
}

TEST(LensDistortion, FoldRadius) {
  EXPECT_NEAR(foldRadius({576, 576, 0, 0, -0.35, 0, 0, 0, 0}), 1.0 / std::sqrt(1.05), 1e-9);
  EXPECT_EQ(foldRadius({576, 576, 0, 0, 0.1, 0, 0, 0, 0}), std::numeric_limits<double>::infinity());
  // k2 > 9 k1^2 / 20 keeps the radial map growing everywhere.
  EXPECT_EQ(foldRadius({576, 576, 0, 0, -0.35, 0.06, 0, 0, 0}),
            std::numeric_limits<double>::infinity());
}

// The grid's interpolated inverse against the exact one, for pixel samples
// all over a strongly distorted frame whose corners lie beyond the fold:
// within the tolerance it was built for, and without a ray exactly where
// the exact inverse has none.
TEST(UndistortionGrid, MatchesTheExactInverse) {
  const LensModel lens{576, 576, 319.5, 239.5, -0.35, 0, 0, 0, 0};
  struct Build {
    int step;
    double tolerance;
  };
  for (const Build b : {Build{8, 1e-6}, Build{1, 1e-3}, Build{4, 1e-4}}) {
    const UndistortionGrid grid(lens, 640, 480, b.step, b.tolerance);
    double worst = 0.0;
    int samples = 0;
    for (double y = -0.45; y < 480; y += 1.7) {
      for (double x = -0.45; x < 640; x += 1.3) {
        PointF ideal;
        const Undistorted exact = undistort(lens, {x, y});
        const bool covered = grid.at(x, y, ideal);
        ASSERT_EQ(covered, exact.converged) << x << "," << y;
        if (!covered) continue;
        worst = std::max(worst, std::hypot(ideal.x - exact.point.x, ideal.y - exact.point.y));
        ++samples;
      }
    }
    // The tolerance is checked at cell centres, where interpolation errs most.
    EXPECT_LT(worst, 1.1 * b.tolerance) << b.step;
    EXPECT_GT(samples, 100000);
  }
}

}  // namespace
}  // namespace ostrel::render
