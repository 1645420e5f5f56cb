// The packed timeline tables, produced by the compiler from the written scenes in
// show/timeline/scenes.h. Nothing here runs at start-up: every table is constant data.
#include "show/timeline.h"

#include "show/timeline/packer.h"
#include "show/timeline/repeat.h"
#include "show/timeline/scenes.h"

namespace show {
namespace {

constexpr authoring::Packed kPacked = authoring::pack(authoring::kSceneSources);
static_assert(!kPacked.overflow, "the written scenes do not fit the tables");
static_assert(kPacked.curveCount == kCurveCount, "the scenes must animate 298 curves in all");

}  // namespace

// The pool's length must be spelled as a literal: the array is initialised element by element
// from the packed table, and the preprocessor picks the runs by the bits of this number. When the
// written curves change, the assertion below names the new length.
#define SHOW_KEY_POOL_SIZE 1836
static_assert(kPacked.poolSize == SHOW_KEY_POOL_SIZE, "set SHOW_KEY_POOL_SIZE to the packed pool's length");

#define SHOW_SCENE_AT(i) kPacked.scenes[i]
#define SHOW_PASS_LIST_AT(i) kPacked.passLists[i]
#define SHOW_SCENE_CURVES_AT(i) kPacked.sceneCurves[i]
#define SHOW_CURVE_AT(i) kPacked.curves[i]
#define SHOW_POOL_AT(i) kPacked.pool[i]

const SceneDesc SceneTable[kSceneCount] = {SHOW_REPEAT_16(SHOW_SCENE_AT, 0) SHOW_REPEAT_1(SHOW_SCENE_AT, 16)};
const std::int32_t ScenePassList[kSceneCount] = {SHOW_REPEAT_16(SHOW_PASS_LIST_AT, 0)
                                                     SHOW_REPEAT_1(SHOW_PASS_LIST_AT, 16)};
const SceneCurves SceneCurveTable[kSceneCount] = {SHOW_REPEAT_16(SHOW_SCENE_CURVES_AT, 0)
                                                      SHOW_REPEAT_1(SHOW_SCENE_CURVES_AT, 16)};
static_assert(kCurveCount == 256 + 32 + 8 + 2);
const CurveDesc CurveTable[kCurveCount] = {SHOW_REPEAT_256(SHOW_CURVE_AT, 0)   //
                                           SHOW_REPEAT_32(SHOW_CURVE_AT, 256)  //
                                           SHOW_REPEAT_8(SHOW_CURVE_AT, 288)   //
                                           SHOW_REPEAT_2(SHOW_CURVE_AT, 296)};

// Runs of 2048, 1024, ... floats, one for each bit set in the length, each starting where the
// higher bits leave off.
static_assert(SHOW_KEY_POOL_SIZE < 4096);
const float KeyPool[SHOW_KEY_POOL_SIZE] = {
#if SHOW_KEY_POOL_SIZE & 2048
    SHOW_REPEAT_2048(SHOW_POOL_AT, 0)
#endif
#if SHOW_KEY_POOL_SIZE & 1024
        SHOW_REPEAT_1024(SHOW_POOL_AT, SHOW_KEY_POOL_SIZE & ~2047)
#endif
#if SHOW_KEY_POOL_SIZE & 512
            SHOW_REPEAT_512(SHOW_POOL_AT, SHOW_KEY_POOL_SIZE & ~1023)
#endif
#if SHOW_KEY_POOL_SIZE & 256
                SHOW_REPEAT_256(SHOW_POOL_AT, SHOW_KEY_POOL_SIZE & ~511)
#endif
#if SHOW_KEY_POOL_SIZE & 128
                    SHOW_REPEAT_128(SHOW_POOL_AT, SHOW_KEY_POOL_SIZE & ~255)
#endif
#if SHOW_KEY_POOL_SIZE & 64
                        SHOW_REPEAT_64(SHOW_POOL_AT, SHOW_KEY_POOL_SIZE & ~127)
#endif
#if SHOW_KEY_POOL_SIZE & 32
                            SHOW_REPEAT_32(SHOW_POOL_AT, SHOW_KEY_POOL_SIZE & ~63)
#endif
#if SHOW_KEY_POOL_SIZE & 16
                                SHOW_REPEAT_16(SHOW_POOL_AT, SHOW_KEY_POOL_SIZE & ~31)
#endif
#if SHOW_KEY_POOL_SIZE & 8
                                    SHOW_REPEAT_8(SHOW_POOL_AT, SHOW_KEY_POOL_SIZE & ~15)
#endif
#if SHOW_KEY_POOL_SIZE & 4
                                        SHOW_REPEAT_4(SHOW_POOL_AT, SHOW_KEY_POOL_SIZE & ~7)
#endif
#if SHOW_KEY_POOL_SIZE & 2
                                            SHOW_REPEAT_2(SHOW_POOL_AT, SHOW_KEY_POOL_SIZE & ~3)
#endif
#if SHOW_KEY_POOL_SIZE & 1
                                                SHOW_REPEAT_1(SHOW_POOL_AT, SHOW_KEY_POOL_SIZE & ~1)
#endif
};
const int kKeyPoolSize = SHOW_KEY_POOL_SIZE;

}  // namespace show
