// The CPU half of a frame: which scene holds a beat, the scene's local time, its keyframed
// curves and the camera they drive. No GL here, so tools can inspect the timeline offline.
//
//   int scene = player::findScene(beats);           // -1: the show is over
//   if (scene >= 0) {
//     float tl = player::sceneLocalTime(scene, beats);
//     player::evaluateScene(frame, scene, tl, screenWidth, screenHeight);  // uniformValues, uV, uFrustum
//   }
#pragma once

#include "player/frame_state.h"

namespace player {

inline constexpr float kQuarterTurn = 1.5707964f;  // the float nearest pi / 2

// The first scene whose end beat lies beyond `beats`, or -1 when none does (also for NaN).
int findScene(float beats);

// The scene's own time at `beats`: (beats - startBeat) x timeScale - timeShift, in floats.
float sceneLocalTime(int scene, float beats);

// One curve component (a run of keys in the key pool) at local time `tl`: cubic Hermite
// segments, held segments, and jumps where two keys share a time.
float evaluateCurve(int keyOffset, int keyFloatCount, float tl);

// The same over any run of keys (`keyFloatCount` floats from `keys`).
float evaluateKeys(const float* keys, int keyFloatCount, float tl);

// a = a x b for row-major 4 x 4 matrices, formed in place row by row.
void matMul4(float a[16], const float b[16]);

// Writes the camera rotation Ry(y) x Rx(x) x Rz(z) into the rotation part of frame.uV.
void setCameraAngles(FrameState& frame, float x, float y, float z);

// Writes the four corner directions for vertical half-angle `halfAngle` into frame.uFrustum.
void setCameraFrustum(FrameState& frame, float halfAngle, int screenWidth, int screenHeight);

// Evaluates every curve of `scene` at `localTime` into frame.uniformValues (slot i = curve i)
// and derives the camera from the curves named "uOrigin", "uAngles" and "uFovBias".
void evaluateScene(FrameState& frame, int scene, float localTime, int screenWidth, int screenHeight);

}  // namespace player
