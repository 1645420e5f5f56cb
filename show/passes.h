// The render graph: 50 passes, each running one program into one target (or the screen)
// from up to eight textures, and the two pass lists that order them per scene.
//
//   for (int p : show::passList(scene)) {
//     const show::PassDesc& pass = show::PassTable[p];              // program and target slot
//     const show::PassInputSet& inputs = show::PassInputs[p];        // textures for uImages[i]
//     const char* name = show::PassName[p];                          // "city G-buffer"
//     int target = show::targetOfSlot(pass.targetSlot);              // render target, or -1
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "show/render_targets.h"

namespace show {

struct PassDesc {
  std::int32_t programIndex;
  std::int32_t targetSlot;  // 0: the screen; k >= 1: render target k - 1
};

struct PassInput {
  std::int32_t textureIndex;
  std::int32_t reserved;
};

inline constexpr int kMaxPassInputs = 8;

// Input i (below inputCount) is bound to texture unit i and seen as uImages[i]; the rest is 0.
struct PassInputSet {
  std::int32_t inputCount;
  PassInput inputs[kMaxPassInputs];
};

inline constexpr int kPassCount = 50;

// Slot 0 is the screen; slot k >= 1 is render target k - 1 (and GpuState::framebuffers[k]).
inline constexpr int kScreenSlot = 0;
constexpr int targetOfSlot(int slot) { return slot - 1; }  // -1 for the screen
constexpr int slotOfTarget(int target) { return target + 1; }

// The size of what a pass into `slot` draws: the screen, or the render target's size on it.
TargetSize slotSize(int slot, int screenWidth, int screenHeight);

extern const PassDesc PassTable[kPassCount];
extern const PassInputSet PassInputs[kPassCount];

// Two counted lists back to back: passCount, then that many pass indices. A scene names its
// list by the index of the list's passCount (ScenePassList in timeline.h).
inline constexpr std::int32_t PassLists[] = {
    // city scenes: every pass from 0 to 45 in order
    46,                      // pass count
    0, 1,                    // the generators (warm-up frame only)
    2, 3, 4, 5, 6, 7, 8, 9,  // G-buffer, reflections and their blur, composite, copy
    10, 11,                  // depth of field
    12, 13, 14, 15, 16,      // bloom level 1: downsample to 1/2, blur H2 V2 H3 V3
    17, 18, 19, 20, 21,      // bloom level 2: downsample to 1/4, blur H2 V2 H3 V3
    22, 23, 24, 25, 26,      // bloom level 3: downsample to 1/8, blur H2 V2 H3 V3
    27, 28, 29, 30, 31,      // bloom level 4: downsample to 1/16, blur H2 V2 H3 V3
    32, 33, 34, 35, 36,      // bloom level 5: downsample to 1/32, blur H2 V2 H3 V3
    37, 38, 39, 40, 41,      // bloom level 6: downsample to 1/64, blur H2 V2 H3 V3
    42, 43, 44, 45,          // bloom, chromatic aberration, grading, anti-aliasing
    // water scenes: the city list with its own G-buffer, reflections, composite and copy
    46,                          // pass count
    0, 1,                        // the generators (warm-up frame only)
    46, 47, 4, 5, 6, 7, 48, 49,  // G-buffer, reflections and their blur, composite, copy
    10, 11,                      // depth of field
    12, 13, 14, 15, 16,          // bloom level 1: downsample to 1/2, blur H2 V2 H3 V3
    17, 18, 19, 20, 21,          // bloom level 2: downsample to 1/4, blur H2 V2 H3 V3
    22, 23, 24, 25, 26,          // bloom level 3: downsample to 1/8, blur H2 V2 H3 V3
    27, 28, 29, 30, 31,          // bloom level 4: downsample to 1/16, blur H2 V2 H3 V3
    32, 33, 34, 35, 36,          // bloom level 5: downsample to 1/32, blur H2 V2 H3 V3
    37, 38, 39, 40, 41,          // bloom level 6: downsample to 1/64, blur H2 V2 H3 V3
    42, 43, 44, 45,              // bloom, chromatic aberration, grading, anti-aliasing
};
inline constexpr int kPassListsLength = static_cast<int>(std::size(PassLists));
// Where each list's passCount lies: the city list first, the water list right after it.
inline constexpr int kCityPassList = 0;
inline constexpr int kWaterPassList = kCityPassList + 1 + PassLists[kCityPassList];
inline constexpr int kPassListStarts[] = {kCityPassList, kWaterPassList};
static_assert(kWaterPassList + 1 + PassLists[kWaterPassList] == kPassListsLength,
              "PassLists holds the two lists and nothing more");

// The passes of the list whose passCount is PassLists[start], in drawing order.
constexpr std::span<const std::int32_t> passesOfList(int start) {
  return {&PassLists[start + 1], static_cast<std::size_t>(PassLists[start])};
}

// The passes a frame of `scene` walks, in drawing order (the generators included: a frame
// leaves out what its mode does not draw).
std::span<const std::int32_t> passList(int scene);

// What each pass does, for people: GL debug groups, showtool inspect, test messages.
extern const char* const PassName[kPassCount];

// True for a pass into a static render target: a generator of the noise or the lens dirt,
// drawn in the warm-up frame only.
bool drawsStaticTarget(int pass);

}  // namespace show
