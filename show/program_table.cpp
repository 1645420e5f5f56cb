#include "show/program_table.h"

#include <cstddef>

#include "show/string_table.h"

namespace show {

const std::int32_t FragmentList[kFragmentListLength] = {
    0,  1,  2,  3,                          // 0  lens-dirt generator
    0,  1,  4,                              // 1  noise-texture generator
    0,  5,  1,  2,  6,  7, 8,  9,  10, 11,  // 2  city G-buffer
    0,  5,  1,  2,  6,  7, 8,  9,  10, 12,  // 3  city reflections
    13, 14, 15, 16, 17,                     // 4  blur H2, alpha-aware
    13, 18, 15, 16, 17,                     // 5  blur V2, alpha-aware
    13, 14, 19, 16, 17,                     // 6  blur H3, alpha-aware
    13, 18, 19, 16, 17,                     // 7  blur V3, alpha-aware
    0,  5,  8,  20,                         // 8  city composite
    0,  5,  1,  2,  21,                     // 9  copy (city)
    22, 23,                                 // 10 depth of field, first pass
    22, 24,                                 // 11 depth of field, second pass
    25,                                     // 12 2 x 2 downsample
    13, 14, 15, 17,                         // 13 blur H2
    13, 18, 15, 17,                         // 14 blur V2
    13, 14, 19, 17,                         // 15 blur H3
    13, 18, 19, 17,                         // 16 blur V3
    26,                                     // 17 bloom and lens dirt
    27,                                     // 18 chromatic aberration
    0,  1,  2,  28,                         // 19 grading and tone mapping
    29,                                     // 20 anti-aliasing
    0,  48, 1,  2,  6,  7, 49, 50, 10, 11,  // 21 water G-buffer
    0,  48, 1,  2,  6,  7, 49, 50, 10, 12,  // 22 water reflections
    0,  48, 49, 20,                         // 23 water composite
    0,  48, 1,  2,  21,                     // 24 copy (water)
};

const ProgramDesc ProgramTable[kProgramCount] = {
    {4, 0},  {3, 4},  {10, 7}, {10, 17}, {5, 27},  {5, 32},  {5, 37},  {5, 42}, {4, 47},
    {5, 51}, {2, 56}, {2, 58}, {1, 60},  {4, 61},  {4, 65},  {4, 69},  {4, 73}, {1, 77},
    {1, 78}, {4, 79}, {1, 83}, {10, 84}, {10, 94}, {4, 104}, {5, 108},
};

// The G-buffer programs (2 and 21) write colour, normal and depth; every other program one colour.
const std::int32_t ProgramOutputCount[kProgramCount] = {
    1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1,
};

std::vector<const char*> programFragments(int programIndex) {
  const ProgramDesc& desc = ProgramTable[programIndex];
  std::vector<const char*> fragments;
  fragments.reserve(static_cast<std::size_t>(desc.fragmentCount));
  for (int f = 0; f < desc.fragmentCount; ++f)
    fragments.push_back(StringTable[FragmentList[desc.firstFragment + f]]);
  return fragments;
}

}  // namespace show
