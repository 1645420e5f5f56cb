// The render graph: 50 passes, each running one program into one target (or the screen)
// from up to eight textures, and the two pass lists that order them per scene.
//
//   const std::int32_t* list = &show::PassLists[show::ScenePassList[m]];
//   for (int n = 0; n < list[0]; ++n) {
//     int p = list[1 + n];
//     const show::PassDesc& pass = show::PassTable[p];              // program and target slot
//     const show::PassInputSet& inputs = show::PassInputs[p];        // textures for uImages[i]
//     const char* name = show::PassName[p];                          // "city G-buffer"
//   }
#pragma once

#include <cstdint>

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
inline constexpr int kPassListsLength = 94;
inline constexpr int kScreenSlot = 0;
inline constexpr int kCityPassList = 0;    // index of the city list's passCount in PassLists
inline constexpr int kWaterPassList = 47;  // index of the water list's passCount

extern const PassDesc PassTable[kPassCount];
extern const PassInputSet PassInputs[kPassCount];
// Two counted lists back to back: passCount, then that many pass indices.
extern const std::int32_t PassLists[kPassListsLength];

// What each pass does, for people: GL debug groups, showtool inspect, test messages.
extern const char* const PassName[kPassCount];

// True for a pass into a static render target: a generator of the noise or the lens dirt,
// drawn in the warm-up frame only.
bool drawsStaticTarget(int pass);

}  // namespace show
