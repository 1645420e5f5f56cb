// The string table: every GLSL fragment of the show and the names of its animated uniforms,
// indexed 0..51. Fragments are embedded .glsl files; names are plain C strings. The table itself
// is generated from the list in show/CMakeLists.txt, which is checked against this header.
//
//   const char* text = show::StringTable[show::kStringCommonHeader];
#pragma once

namespace show {

inline constexpr int kStringCount = 52;
extern const char* const StringTable[kStringCount];

// Indices that code outside the tables refers to by name.
enum StringIndex : int {
  kStringCommonHeader = 0,
  kStringNoise = 1,
  kStringDistanceFields = 2,
  kStringOrigin = 30,
  kStringAngles = 31,
  kStringFovBias = 32,
  kStringEgg = 51,
};

// True for the entries that are uniform names rather than GLSL fragments (30..47 and 51).
constexpr bool isUniformName(int index) { return (index >= 30 && index <= 47) || index == 51; }

}  // namespace show
