// How the programs are assembled: each owns a run of the fragment list, whose entries are
// string-table indices; a program's source is those strings joined in order.
//
//   const show::ProgramDesc& p = show::ProgramTable[2];
//   const char* first = show::StringTable[show::FragmentList[p.firstFragment]];
#pragma once

#include <cstdint>
#include <vector>

namespace show {

struct ProgramDesc {
  std::int32_t fragmentCount;
  std::int32_t firstFragment;
};

inline constexpr int kProgramCount = 25;
inline constexpr int kFragmentListLength = 113;

extern const std::int32_t FragmentList[kFragmentListLength];
extern const ProgramDesc ProgramTable[kProgramCount];

// The colour outputs each program writes (locations 0 to n - 1): a pass enables only those
// draw buffers of its target, since WebGL drops a draw that leaves an enabled buffer unwritten
// (the copy and the second depth-of-field pass draw one output into the three-texture
// G-buffer).
extern const std::int32_t ProgramOutputCount[kProgramCount];

// Program `programIndex` as its string-table fragments, in order.
std::vector<const char*> programFragments(int programIndex);

}  // namespace show
