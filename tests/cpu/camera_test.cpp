// The camera matrices against a double-precision reference, and the parts of uV and
// uFrustum that the camera must leave alone.
#include <gtest/gtest.h>

#include <cmath>

#include "player/curves.h"

namespace {

using Mat = double[3][3];

void multiply(const Mat a, const Mat b, Mat out) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out[r][c] = 0;
      for (int k = 0; k < 3; ++k) out[r][c] += a[r][k] * b[k][c];
    }
  }
}

// Ry(y) x Rx(x) x Rz(z), rows as the shaders read them.
void referenceRotation(double x, double y, double z, Mat out) {
  const Mat ry = {{std::cos(y), 0, std::sin(y)}, {0, 1, 0}, {-std::sin(y), 0, std::cos(y)}};
  const Mat rx = {{1, 0, 0}, {0, std::cos(x), std::sin(x)}, {0, -std::sin(x), std::cos(x)}};
  const Mat rz = {{std::cos(z), std::sin(z), 0}, {-std::sin(z), std::cos(z), 0}, {0, 0, 1}};
  Mat yx;
  multiply(ry, rx, yx);
  multiply(yx, rz, out);
}

TEST(Camera, AnglesGiveTheRotationRowsAndTouchNothingElse) {
  const float angles[][3] = {
      {0.065054215f, -2.1918266f, 0.0f},
      {0.040009905f, -2.7120178f, 0.0f},
      {0.3f, 1.0f, -0.4f},
      {-1.2f, 3.0f, 2.5f},
      {1.5707964f, 0.0f, 0.0f},
      {0.0f, -3.1415927f, 0.7f},
  };
  for (const auto& a : angles) {
    player::FrameState frame;
    for (float& f : frame.uV) f = 7.0f;
    player::setCameraAngles(frame, a[0], a[1], a[2]);
    Mat expected;
    referenceRotation(a[0], a[1], a[2], expected);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(frame.uV[4 * r + c], expected[r][c], 1e-6)
            << "angles " << a[0] << " " << a[1] << " " << a[2] << " row " << r << " column " << c;
      }
      EXPECT_EQ(frame.uV[4 * r + 3], 7.0f);
    }
    for (int i = 12; i < 16; ++i) EXPECT_EQ(frame.uV[i], 7.0f) << "position untouched";
  }
}

TEST(Camera, ZeroAnglesGiveTheExactIdentity) {
  // The quarter-turn sine rounds to exactly 1, so a level camera carries no rounding noise.
  player::FrameState frame;
  player::setCameraAngles(frame, 0.0f, 0.0f, 0.0f);
  const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(frame.uV[i], identity[i]) << "float " << i;
}

// At a quarter turn the precision rule shows: every cosine is the sine of the float sum
// angle + 1.5707964, so cos(1.5707964) comes out as sin(3.1415927f) (about -8.7e-8, not the
// true -4.4e-8) and cos(-1.5707964) exactly 0, while Ry's cosine, taken at -y, is exactly 0 at
// y = 1.5707964. A plain cos,
// or Ry built from +y, misses these by more than any rounding.
TEST(Camera, QuarterTurnsFollowTheSineOfTheRoundedSum) {
  const float q = player::kQuarterTurn;
  const float sinPi = static_cast<float>(std::sin(static_cast<double>(q + q)));  // sin(3.1415927f)
  ASSERT_LT(sinPi, -8e-8f);
  struct Case {
    float x, y, z;
    float rows[3][3];
  };
  const Case cases[] = {
      {q, 0, 0, {{1, 0, 0}, {0, sinPi, 1}, {0, -1, sinPi}}},
      {-q, 0, 0, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
      {0, q, 0, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
      {0, -q, 0, {{sinPi, 0, -1}, {0, 1, 0}, {1, 0, sinPi}}},
      {0, 0, q, {{sinPi, 1, 0}, {-1, sinPi, 0}, {0, 0, 1}}},
  };
  for (const Case& c : cases) {
    player::FrameState frame;
    player::setCameraAngles(frame, c.x, c.y, c.z);
    for (int r = 0; r < 3; ++r) {
      for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(frame.uV[4 * r + col], c.rows[r][col])
            << "angles " << c.x << " " << c.y << " " << c.z << " row " << r << " column " << col;
      }
    }
  }
  // The frustum's tangent divides the same sine and cosine: at a quarter turn it is
  // 1 / sin(3.1415927f), about half of what tan(1.5707964f) gives.
  player::FrameState frame;
  player::setCameraFrustum(frame, q, 1, 1);
  const float t = static_cast<float>(std::sin(static_cast<double>(q)) / std::sin(static_cast<double>(q + q)));
  EXPECT_FLOAT_EQ(frame.uFrustum[13], t);
  EXPECT_FLOAT_EQ(frame.uFrustum[12], t);
}

TEST(Camera, FrustumCornersFollowTheHalfAngleAndAspect) {
  struct Case {
    float halfAngle;
    int width, height;
  };
  const Case cases[] = {
      {0.22f, 1280, 720}, {0.16f, 1920, 1080}, {0.5f, 32, 18}, {0.22f, 7, 3}, {0.01f, 1, 1}};
  for (const Case& c : cases) {
    player::FrameState frame;
    for (float& f : frame.uFrustum) f = 7.0f;
    player::setCameraFrustum(frame, c.halfAngle, c.width, c.height);
    const double t = std::tan(static_cast<double>(c.halfAngle));
    const double at = t * c.width / c.height;
    const double expected[4][3] = {{-at, -t, 1}, {at, -t, 1}, {-at, t, 1}, {at, t, 1}};
    for (int g = 0; g < 4; ++g) {
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(frame.uFrustum[4 * g + i], expected[g][i], 1e-6 * (1 + std::fabs(expected[g][i])))
            << "half-angle " << c.halfAngle << " " << c.width << "x" << c.height << " group " << g;
      }
      EXPECT_EQ(frame.uFrustum[4 * g + 3], 7.0f);
    }
  }
}

TEST(MatMul4, ReplacesAByTheRowMajorProduct) {
  float a[16], b[16];
  double expected[16];
  for (int i = 0; i < 16; ++i) {
    a[i] = static_cast<float>(i % 5) - 1.5f;
    b[i] = static_cast<float>((i * 7) % 11) * 0.25f - 1.0f;
  }
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      expected[4 * r + c] = 0;
      for (int k = 0; k < 4; ++k) expected[4 * r + c] += double(a[4 * r + k]) * double(b[4 * k + c]);
    }
  }
  player::matMul4(a, b);
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(a[i], expected[i]) << "element " << i;
}

}  // namespace
