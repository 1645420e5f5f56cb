// The common header on llvmpipe: camera rays (pixel mapping, reduction factor, orientation,
// shake) and the numeric, colour and texturing utilities, including their guards.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/shader_probe.h"

namespace {

const std::vector<int> kHeader = {show::kFragmentCommon};

// uV as the frame renderer uploads it: a row-major array, untransposed, so that GLSL's column j
// is row j here. Rows 0 to 2 are the camera rotation, row 3 the position.
using Mat4 = std::array<float, 16>;

Mat4 cameraMatrix(const std::array<std::array<float, 3>, 3>& rotation, std::array<float, 3> position) {
  Mat4 m{};
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3; ++c)
      m[static_cast<size_t>(row * 4 + c)] = rotation[static_cast<size_t>(row)][static_cast<size_t>(c)];
  }
  for (int c = 0; c < 3; ++c) m[static_cast<size_t>(12 + c)] = position[static_cast<size_t>(c)];
  m[15] = 1.0f;
  return m;
}

// Corner directions whose bilinear blend at uv is (uv.x, uv.y, 1), so that a ray with the
// identity rotation tells its screen position as direction.xy / direction.z.
const Mat4 kUvFrustum = {0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0};
const std::array<std::array<float, 3>, 3> kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

struct CameraUniforms {
  Mat4 view;
  Mat4 frustum;
  std::array<float, 3> shake{0.002f, 0.5f, 0.0f};
  float fishEye = 0.0f;
  float beats = 0.0f;
};

rig::RenderOptions cameraOptions(const CameraUniforms& camera, std::vector<GLuint> inputs = {}) {
  rig::RenderOptions options;
  options.inputs = std::move(inputs);
  options.uniforms = [camera](GLuint p) {
    glUniformMatrix4fv(glGetUniformLocation(p, "uV"), 1, GL_FALSE, camera.view.data());
    glUniformMatrix4fv(glGetUniformLocation(p, "uFrustum"), 1, GL_FALSE, camera.frustum.data());
    glUniform3f(glGetUniformLocation(p, "uShake"), camera.shake[0], camera.shake[1], camera.shake[2]);
    glUniform1f(glGetUniformLocation(p, "uFishEye"), camera.fishEye);
    glUniform1f(glGetUniformLocation(p, "uBeats"), camera.beats);
  };
  return options;
}

// A texture whose green channel is `green` everywhere, repeating, for the shake reads.
GLuint flatShakeTexture(float green) {
  std::vector<float> texels;
  for (int i = 0; i < 16; ++i) texels.insert(texels.end(), {0.0f, green, 0.0f, 0.0f});
  return rig::makeTexture(4, 4, texels, GL_NEAREST, GL_REPEAT);
}

TEST(ScreenRay, PixelCentresMapToScreenPositions) {
  // Factor 1: pixel (x, y) of W x H looks through ((x + .5) / W, (y + .5) / H). Factor 4 (a
  // reduced grid): through ((x + .5) * 4 / W, (y + .5) * 4 / H).
  rig::Program program = probe::build(kHeader,
                                      "uniform float factor;\n"
                                      "void main() { Ray r = ScreenRay(factor); "
                                      "outColor0 = vec4(r.direction.xy / r.direction.z, r.origin.xy); }\n");
  ASSERT_TRUE(program.linked) << program.log;
  CameraUniforms camera{cameraMatrix(kIdentity, {0, 0, 0}), kUvFrustum};
  for (float factor : {1.0f, 4.0f}) {
    constexpr int kWidth = 8, kHeight = 4;
    rig::RenderOptions options = cameraOptions(camera);
    const auto setCamera = options.uniforms;
    options.uniforms = [&](GLuint p) {
      setCamera(p);
      glUniform1f(glGetUniformLocation(p, "factor"), factor);
    };
    const rig::Image image = rig::render(program.name, kWidth, kHeight, options);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        EXPECT_NEAR(image.at(x, y)[0], (x + 0.5f) * factor / kWidth, 1e-5f) << factor << " " << x << " " << y;
        EXPECT_NEAR(image.at(x, y)[1], (y + 0.5f) * factor / kHeight, 1e-5f)
            << factor << " " << x << " " << y;
      }
    }
  }
}

TEST(ScreenRay, CentreAndCornerDirectionsFollowTheRotationRows) {
  // At uv (.5, .5) the view direction is (0, 0, 1), so the ray takes the third component of each
  // rotation row; at (1, 1) it is the top-right corner direction multiplied as a row vector.
  const float c = std::cos(0.6f), s = std::sin(0.6f), ce = std::cos(-0.3f), se = std::sin(-0.3f);
  // A yaw by 0.6 then a pitch by -0.3, written as rows.
  const std::array<std::array<float, 3>, 3> rotation = {
      {{c, 0.0f, -s}, {s * se, ce, c * se}, {s * ce, -se, c * ce}}};
  const float a = 16.0f / 9.0f, t = std::tan(0.5f);
  const Mat4 frustum = {-a * t, -t, 1, 0, a * t, -t, 1, 0, -a * t, t, 1, 0, a * t, t, 1, 0};
  CameraUniforms camera{cameraMatrix(rotation, {3, 4, 5}), frustum};
  const auto v =
      probe::evaluate(kHeader, "", "vec4(ScreenRayUV(index == 0 ? vec2(0.5) : vec2(1.0)).direction, 0.0)", 2,
                      cameraOptions(camera));
  for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(v[0][k], rotation[k][2], 1e-5f) << k;
  const float corner[3] = {a * t, t, 1.0f};
  float expected[3], length = 0.0f;
  for (size_t k = 0; k < 3; ++k) {
    expected[k] = corner[0] * rotation[k][0] + corner[1] * rotation[k][1] + corner[2] * rotation[k][2];
    length += expected[k] * expected[k];
  }
  for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(v[1][k], expected[k] / std::sqrt(length), 1e-5f) << k;
}

TEST(ScreenRay, ShakeMovesTheOriginAlongTheFirstTwoRows) {
  // With amplitude 0 the origin is the camera position exactly; otherwise it moves by
  // (green - .5) * amplitude along rotation rows 0 and 1.
  const std::array<std::array<float, 3>, 3> rotation = {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  rig::Program program =
      probe::build(kHeader, "void main() { outColor0 = vec4(ScreenRay().origin, 0.0); }\n");
  ASSERT_TRUE(program.linked) << program.log;
  const GLuint shake = flatShakeTexture(0.75f);
  CameraUniforms still{
      cameraMatrix(rotation, {1.25f, -2.5f, 7.1f}), kUvFrustum, {0.002f, 0.5f, 0.0f}, 0.0f, 37.0f};
  const rig::Image exact = rig::render(program.name, 2, 2, cameraOptions(still, {0, 0, 0, shake}));
  EXPECT_EQ(exact.at(1, 1)[0], 1.25f);
  EXPECT_EQ(exact.at(1, 1)[1], -2.5f);
  EXPECT_EQ(exact.at(1, 1)[2], 7.1f);

  CameraUniforms shaken = still;
  shaken.shake[2] = 0.2f;
  const rig::Image moved = rig::render(program.name, 2, 2, cameraOptions(shaken, {0, 0, 0, shake}));
  // Row 0 is +y, row 1 is +z; each gets 0.25 * 0.2.
  EXPECT_NEAR(moved.at(0, 0)[0], 1.25f, 1e-6f);
  EXPECT_NEAR(moved.at(0, 0)[1], -2.5f + 0.05f, 1e-6f);
  EXPECT_NEAR(moved.at(0, 0)[2], 7.1f + 0.05f, 1e-6f);
}

TEST(ScreenRay, FishEyeKeepsTheCentreAndPullsOtherPointsInward) {
  // Off in the show, but part of the header: with amount .25 a point between the centre and a
  // corner moves toward the centre, and the ray stays finite.
  CameraUniforms camera{cameraMatrix(kIdentity, {0, 0, 0}), kUvFrustum, {0.002f, 0.5f, 0.0f}, 0.25f};
  rig::Program program = probe::build(kHeader,
                                      "void main() { Ray r = ScreenRay(); "
                                      "outColor0 = vec4(r.direction.xy / r.direction.z, 0.0, 0.0); }\n");
  ASSERT_TRUE(program.linked) << program.log;
  const rig::Image image = rig::render(program.name, 16, 8, cameraOptions(camera));
  ASSERT_TRUE(image.allFinite());
  const auto p = image.at(3, 1);  // plain mapping (0.21875, 0.1875)
  EXPECT_GT(p[0], 0.21875f);
  EXPECT_GT(p[1], 0.1875f);
  EXPECT_LT(p[0], 0.5f);
  EXPECT_LT(p[1], 0.5f);
}

TEST(Utilities, NumericHelpers) {
  const auto v = probe::evaluate(
      kHeader, "",
      "index == 0 ? vec4(stepNormalized(0.9, 0.95), stepNormalized(0.9, 0.85), stepNormalized(1.0, 0.5),"
      "                  stepNormalized(1.0, 0.999))"
      ": index == 1 ? vec4(vmax(vec4(0)), vmax(vec4(1, -2, 5, 3)), vmax(vec3(-1, -4, -2)), vmin(vec3(4, -1, "
      "2)))"
      ": index == 2 ? vec4(sqr(-3.0), cub(-2.0), quad(1.5), vmin(vec2(7, 6)))"
      ": vec4(sat(1.5), sat(-0.5), TAU - 2.0 * PI, EPSILON)",
      4);
  EXPECT_NEAR(v[0][0], 0.5f, 1e-5f);
  EXPECT_EQ(v[0][1], 0.0f);
  // The threshold 1 divides by zero: -inf must still read as "below", not as NaN.
  EXPECT_EQ(v[0][2], 0.0f);
  EXPECT_EQ(v[0][3], 0.0f);
  const std::array<float, 4> expected[3] = {
      {0.0f, 5.0f, -1.0f, -1.0f}, {9.0f, -8.0f, 5.0625f, 6.0f}, {1.0f, 0.0f, 0.0f, 0.0001f}};
  for (size_t row = 0; row < 3; ++row) {
    for (size_t c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(v[row + 1][c], expected[row][c]) << row << " " << c;
  }
}

TEST(Utilities, ColourConversions) {
  const auto v =
      probe::evaluate(kHeader, "",
                      "index == 0 ? vec4(rgb2hsv(1.0, 0.0, 0.0), 0.0)"
                      ": index == 1 ? vec4(rgb2hsv(vec3(0.0)), 0.0)"
                      ": index == 2 ? vec4(rgb2hsv(vec3(0.4)), 0.0)"
                      ": index < 7 ? vec4(hsv2rgb(float(index) * 0.37, 0.0, 0.6), 0.0)"
                      ": index == 7 ? vec4(hsv2rgb(rgb2hsv(vec3(0.2, 0.7, 0.4))), 0.0)"
                      ": index == 8 ? vec4(hsv2rgb(vec3(1.0 / 3.0, 1.0, 2.0)), 0.0)"
                      ": vec4(abs(hsv2rgb(vec3(0.15, 0.5, 0.8)) - hsv2rgb(vec3(1.15, 0.5, 0.8))), 0.0)",
                      10);
  const std::array<float, 3> expected[] = {
      {0, 1, 1},          {0, 0, 0},          {0, 0, 0.4f},       {0.6f, 0.6f, 0.6f}, {0.6f, 0.6f, 0.6f},
      {0.6f, 0.6f, 0.6f}, {0.6f, 0.6f, 0.6f}, {0.2f, 0.7f, 0.4f}, {0, 2, 0},          {0, 0, 0}};
  for (size_t row = 0; row < 10; ++row) {
    for (size_t c = 0; c < 3; ++c) {
      ASSERT_TRUE(std::isfinite(v[row][c])) << row;
      EXPECT_NEAR(v[row][c], expected[row][c], 1e-5f) << row << " " << c;
    }
  }
}

TEST(Utilities, TriplanarSamplersWeighAndGuard) {
  // A 2 x 2 repeating texture whose red channel is 1 only at texel (0, 0): sampling with
  // GL_NEAREST shows which plane was read. A zero normal must give 0, not NaN.
  rig::RenderOptions options;
  options.inputs = {
      rig::makeTexture(2, 2, {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, GL_NEAREST, GL_REPEAT)};
  const auto v = probe::evaluate(
      kHeader, "",
      "index == 0 ? vec4(textureTri(uImages[0], vec3(0.7, 0.2, 0.2), vec3(0.0)).r,"
      "                  textureTwo(uImages[0], vec3(0.2), vec3(0.0, 1.0, 0.0)).r,"
      "                  textureTri(uImages[0], vec3(0.2), vec3(0.0), 4.0).r, 0.0)"
      ": index == 1 ? vec4(textureTri(uImages[0], vec3(0.7, 0.2, 0.2), vec3(-2.0, 0.0, 0.0)))"
      ": index == 2 ? vec4(textureTri(uImages[0], vec3(0.7, 0.2, 0.2), vec3(0.0, 0.0, 3.0)))"
      ": index == 3 ? vec4(textureTri(uImages[0], vec3(0.7, 0.2, 0.2), vec3(1.0, 0.0, 1.0), 2.0))"
      ": index == 4 ? vec4(projectTri(vec3(1, 2, 3), vec3(-5, 1, 1)), projectTri(vec3(1, 2, 3), vec3(0, 2, "
      "-1)))"
      ": index == 5 ? vec4(projectTri(vec3(1, 2, 3), vec3(1, 1, 1)), projectTri2(vec3(1, 2, 3), vec3(-5, 1, "
      "1)))"
      ": vec4(projectTri2(vec3(1, 2, 3), vec3(0, -2, 1)), projectTri2(vec3(1, 2, 3), vec3(0, 1, 2)))",
      7, options);
  for (float x : v[0]) EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(v[1][0], 1.0f);  // the x plane reads p.yz = (.2, .2): texel (0, 0)
  EXPECT_EQ(v[2][0], 0.0f);  // the z plane reads p.xy = (.7, .2): texel (1, 0)
  // Weights sharpened and normalised to (.5, 0, .5): the x plane reads (.2, .2), the z plane (.7, .2).
  EXPECT_NEAR(v[3][0], 0.5f, 1e-6f);
  const std::array<float, 4> projections[3] = {{3, 2, 1, 3}, {1, 2, -3, 2}, {-1, -3, -1, 2}};
  for (size_t row = 0; row < 3; ++row) {
    for (size_t c = 0; c < 4; ++c) EXPECT_EQ(v[row + 4][c], projections[row][c]) << row << " " << c;
  }
}

TEST(Utilities, MixMaterialBlendsEveryField) {
  const auto v = probe::evaluate(
      kHeader,
      "Material m(float k) { return Material(vec3(k), vec3(2.0 * k), 3.0 * k, 4.0 * k, 5.0 * k, 6.0 * k, 7.0 "
      "* k); }",
      "index == 0 ? vec4(MixMaterial(m(1.0), m(3.0), 0.25).albedo, MixMaterial(m(1.0), m(3.0), "
      "0.25).specularity)"
      ": vec4(MixMaterial(m(1.0), m(3.0), 0.25).additive.x, MixMaterial(m(1.0), m(3.0), 0.25).roughness,"
      "       MixMaterial(m(1.0), m(3.0), 0.25).reflectivity + MixMaterial(m(1.0), m(3.0), 0.25).blur,"
      "       MixMaterial(m(1.0), m(3.0), 0.25).metallicity)",
      2);
  // k = 1.5 in every field.
  const std::array<float, 4> expected[2] = {{1.5f, 1.5f, 1.5f, 4.5f}, {3.0f, 6.0f, 16.5f, 10.5f}};
  for (size_t row = 0; row < 2; ++row) {
    for (size_t c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(v[row][c], expected[row][c]) << row << " " << c;
  }
}

}  // namespace
