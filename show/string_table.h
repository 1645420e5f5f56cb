// The string table: every GLSL fragment of the show and the names of its animated uniforms,
// in one list in show/CMakeLists.txt, from which the build generates the table and, in
// show/string_index.h, each entry's index by name (kFragmentCommon for lib/common.glsl,
// kUniformEgg for uEgg), kStringCount and isUniformName().
//
//   const char* text = show::StringTable[show::kFragmentCommon];
//   const char* file = show::FragmentFile[show::kFragmentCommon];  // "lib/common.glsl"
#pragma once

#include "show/string_index.h"

namespace show {

// Fragments are the embedded .glsl files; names are plain C strings.
extern const char* const StringTable[kStringCount];

// Each fragment's path under shaders/, as the build embedded it; nullptr for the names.
extern const char* const FragmentFile[kStringCount];

}  // namespace show
