#include "player/curves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "show/string_table.h"
#include "show/timeline.h"

namespace player {
namespace {

bool sameNameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
    if (ca == '\0') return true;
  }
}

// The camera's trigonometry is done in extended precision and rounded once, and every cosine
// is a sine a quarter turn on (that sum rounded to float first), so that the picture does not
// depend on which float sin/cos a C library happens to ship.
float sine(float angle) { return static_cast<float>(std::sin(static_cast<long double>(angle))); }
float cosine(float angle) { return sine(angle + kQuarterTurn); }

}  // namespace

int findScene(float beats) {
  for (int m = 0; m < show::kSceneCount; ++m) {
    if (show::SceneTable[m].endBeat > beats) return m;
  }
  return -1;
}

float sceneLocalTime(int scene, float beats) {
  const show::SceneDesc& s = show::SceneTable[scene];
  const float sinceStart = beats - s.startBeat;
  const float scaled = sinceStart * s.timeScale;
  return scaled - s.timeShift;
}

float evaluateCurve(int keyOffset, int keyFloatCount, float tl) {
  return evaluateKeys(&show::KeyPool[keyOffset], keyFloatCount, tl);
}

float evaluateKeys(const float* keys, int keyFloatCount, float tl) {
  const int keyCount = keyFloatCount / 4;
  // Keys are {time, value, startSlope, endSlope}; of the last key only time and value exist
  // for certain, the pool sharing its tail with the next range.
  if (keyCount == 1 || tl <= keys[0]) return keys[1];
  std::ptrdiff_t j = 1;  // pointer-sized, as it indexes the keys
  while (j < keyCount - 1 && tl > keys[4 * j]) ++j;
  const float* a = &keys[4 * (j - 1)];
  const float* b = &keys[4 * j];
  if (a[2] == show::kStepSlope) return a[1];
  // Stopping at the first key not before tl means a zero-length segment is never evaluated.
  const float s = (std::min(b[0], tl) - a[0]) / (b[0] - a[0]);
  const float p0 = a[1];
  const float d = b[1] - p0;
  const float m0 = a[2];
  const float m1 = a[3];
  return p0 + s * (m0 + s * ((3.0f * d - 2.0f * m0 - m1) + s * (m0 + m1 - 2.0f * d)));
}

void matMul4(float a[16], const float b[16]) {
  for (std::ptrdiff_t r = 0; r < 4; ++r) {
    float row[4];
    for (int c = 0; c < 4; ++c) {
      row[c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] + a[4 * r + 3] * b[12 + c];
    }
    std::copy(row, row + 4, a + 4 * r);
  }
}

void setCameraAngles(FrameState& frame, float x, float y, float z) {
  // Ry is built from -y with its sine negated, which is how the camera path was authored.
  const float sy = -sine(-y), cy = cosine(-y);
  const float sx = sine(x), cx = cosine(x);
  const float sz = sine(z), cz = cosine(z);
  float m[16] = {cy, 0, sy, 0, 0, 1, 0, 0, -sy, 0, cy, 0, 0, 0, 0, 1};
  const float rx[16] = {1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1};
  const float rz[16] = {cz, sz, 0, 0, -sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  matMul4(m, rx);
  matMul4(m, rz);
  // Rows of the rotation become the first three columns of the GLSL mat4; their w and the
  // position column are left as they are.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) frame.uV[4 * r + c] = m[4 * r + c];
  }
}

void setCameraFrustum(FrameState& frame, float halfAngle, int screenWidth, int screenHeight) {
  const long double s = std::sin(static_cast<long double>(halfAngle));
  const long double c = std::sin(static_cast<long double>(halfAngle + kQuarterTurn));
  const float t = static_cast<float>(s / c);
  const float a = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
  const float at = a * t;
  // Bottom-left, bottom-right, top-left, top-right at depth 1; the fourth floats stay as they are.
  const float corners[4][3] = {{-at, -t, 1}, {at, -t, 1}, {-at, t, 1}, {at, t, 1}};
  for (int g = 0; g < 4; ++g) {
    for (int i = 0; i < 3; ++i) frame.uFrustum[4 * g + i] = corners[g][i];
  }
}

void evaluateScene(FrameState& frame, int scene, float localTime, int screenWidth, int screenHeight) {
  const show::SceneCurves& curves = show::SceneCurveTable[scene];
  const int first = show::firstCurve(curves);
  for (int i = 0; i < curves.curveCount; ++i) {
    const show::CurveDesc& curve = show::CurveTable[first + i];
    float* slot = frame.uniformValues[i];
    const int components = std::min(curve.componentCount, 4);
    for (int k = 0; k < components; ++k) {
      slot[k] = evaluateCurve(curve.components[k].keyOffset, curve.components[k].keyFloatCount, localTime);
    }
    const char* name = show::StringTable[curve.nameIndex];
    if (sameNameIgnoringCase(name, "uOrigin")) {
      frame.uV[12] = slot[0];
      frame.uV[13] = slot[1];
      frame.uV[14] = slot[2];
      frame.uV[15] = 1.0f;
    }
    if (sameNameIgnoringCase(name, "uAngles")) setCameraAngles(frame, slot[0], slot[1], slot[2]);
    if (sameNameIgnoringCase(name, "uFovBias")) setCameraFrustum(frame, slot[0], screenWidth, screenHeight);
  }
}

}  // namespace player
