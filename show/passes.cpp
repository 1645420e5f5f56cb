#include "show/passes.h"

#include "show/render_targets.h"

namespace show {

// programIndex, targetSlot (slot k >= 1 is render target k - 1)
const PassDesc PassTable[kPassCount] = {
    {0, 1},    // 0  generate lens dirt
    {1, 2},    // 1  generate noise
    {2, 3},    // 2  city G-buffer (noise as uImages[3])
    {3, 4},    // 3  city reflections
    {4, 5},    // 4  reflection blur H2
    {5, 4},    // 5  reflection blur V2
    {6, 5},    // 6  reflection blur H3
    {7, 4},    // 7  reflection blur V3
    {8, 5},    // 8  city composite
    {9, 3},    // 9  copy back into the G-buffer's first texture
    {10, 4},   // 10 depth of field, first pass
    {11, 3},   // 11 depth of field, second pass
    {12, 6},   // 12 downsample to 1/2
    {13, 7},   // 13 blur H2
    {14, 6},   // 14 blur V2
    {15, 7},   // 15 blur H3
    {16, 6},   // 16 blur V3
    {12, 8},   // 17 downsample to 1/4
    {13, 9},   // 18 blur H2
    {14, 8},   // 19 blur V2
    {15, 9},   // 20 blur H3
    {16, 8},   // 21 blur V3
    {12, 10},  // 22 downsample to 1/8
    {13, 11},  // 23 blur H2
    {14, 10},  // 24 blur V2
    {15, 11},  // 25 blur H3
    {16, 10},  // 26 blur V3
    {12, 12},  // 27 downsample to 1/16
    {13, 13},  // 28 blur H2
    {14, 12},  // 29 blur V2
    {15, 13},  // 30 blur H3
    {16, 12},  // 31 blur V3
    {12, 14},  // 32 downsample to 1/32
    {13, 15},  // 33 blur H2
    {14, 14},  // 34 blur V2
    {15, 15},  // 35 blur H3
    {16, 14},  // 36 blur V3
    {12, 16},  // 37 downsample to 1/64
    {13, 17},  // 38 blur H2
    {14, 16},  // 39 blur V2
    {15, 17},  // 40 blur H3
    {16, 16},  // 41 blur V3
    {17, 4},   // 42 bloom with lens dirt
    {18, 3},   // 43 chromatic aberration
    {19, 5},   // 44 grading and tone mapping
    {20, 0},   // 45 anti-aliasing to the screen
    {21, 3},   // 46 water G-buffer (noise as uImages[3])
    {22, 4},   // 47 water reflections
    {23, 5},   // 48 water composite
    {24, 3},   // 49 copy back into the G-buffer's first texture
};

// inputCount, then {textureIndex, reserved} for uImages[0..7]
const PassInputSet PassInputs[kPassCount] = {
    {0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 0
    {0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 1
    {4, {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 2
    {4, {{2, 0}, {3, 0}, {4, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 3
    {1, {{5, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 4
    {1, {{6, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 5
    {1, {{5, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 6
    {1, {{6, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 7
    {2, {{2, 0}, {5, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 8
    {1, {{6, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 9
    {1, {{2, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 10
    {1, {{5, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 11
    {1, {{2, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 12
    {1, {{7, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 13
    {1, {{8, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 14
    {1, {{7, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 15
    {1, {{8, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 16
    {1, {{7, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 17
    {1, {{9, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 18
    {1, {{10, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 19
    {1, {{9, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 20
    {1, {{10, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 21
    {1, {{9, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 22
    {1, {{11, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 23
    {1, {{12, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 24
    {1, {{11, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 25
    {1, {{12, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 26
    {1, {{11, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 27
    {1, {{13, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 28
    {1, {{14, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 29
    {1, {{13, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 30
    {1, {{14, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 31
    {1, {{13, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 32
    {1, {{15, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 33
    {1, {{16, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 34
    {1, {{15, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 35
    {1, {{16, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 36
    {1, {{15, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 37
    {1, {{17, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 38
    {1, {{18, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 39
    {1, {{17, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 40
    {1, {{18, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},     // 41
    {8, {{2, 0}, {7, 0}, {9, 0}, {11, 0}, {13, 0}, {15, 0}, {17, 0}, {0, 0}}},  // 42
    {1, {{5, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 43
    {1, {{2, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 44
    {1, {{6, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 45
    {4, {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 46
    {4, {{2, 0}, {3, 0}, {4, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 47
    {2, {{2, 0}, {5, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 48
    {1, {{6, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},      // 49
};

const std::int32_t PassLists[kPassListsLength] = {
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

const char* const PassName[kPassCount] = {
    "generate lens dirt",              // 0
    "generate noise",                  // 1
    "city G-buffer",                   // 2
    "city reflections",                // 3
    "reflection blur H2",              // 4
    "reflection blur V2",              // 5
    "reflection blur H3",              // 6
    "reflection blur V3",              // 7
    "city composite",                  // 8
    "copy into the G-buffer (city)",   // 9
    "depth of field 1",                // 10
    "depth of field 2",                // 11
    "bloom downsample to 1/2",         // 12
    "bloom 1/2 blur H2",               // 13
    "bloom 1/2 blur V2",               // 14
    "bloom 1/2 blur H3",               // 15
    "bloom 1/2 blur V3",               // 16
    "bloom downsample to 1/4",         // 17
    "bloom 1/4 blur H2",               // 18
    "bloom 1/4 blur V2",               // 19
    "bloom 1/4 blur H3",               // 20
    "bloom 1/4 blur V3",               // 21
    "bloom downsample to 1/8",         // 22
    "bloom 1/8 blur H2",               // 23
    "bloom 1/8 blur V2",               // 24
    "bloom 1/8 blur H3",               // 25
    "bloom 1/8 blur V3",               // 26
    "bloom downsample to 1/16",        // 27
    "bloom 1/16 blur H2",              // 28
    "bloom 1/16 blur V2",              // 29
    "bloom 1/16 blur H3",              // 30
    "bloom 1/16 blur V3",              // 31
    "bloom downsample to 1/32",        // 32
    "bloom 1/32 blur H2",              // 33
    "bloom 1/32 blur V2",              // 34
    "bloom 1/32 blur H3",              // 35
    "bloom 1/32 blur V3",              // 36
    "bloom downsample to 1/64",        // 37
    "bloom 1/64 blur H2",              // 38
    "bloom 1/64 blur V2",              // 39
    "bloom 1/64 blur H3",              // 40
    "bloom 1/64 blur V3",              // 41
    "bloom with lens dirt",            // 42
    "chromatic aberration",            // 43
    "grading and tone mapping",        // 44
    "anti-aliasing to the screen",     // 45
    "water G-buffer",                  // 46
    "water reflections",               // 47
    "water composite",                 // 48
    "copy into the G-buffer (water)",  // 49
};

bool drawsStaticTarget(int pass) {
  const int slot = PassTable[pass].targetSlot;
  return slot != kScreenSlot && RenderTargetTable[slot - 1].isStatic != 0;
}

}  // namespace show
