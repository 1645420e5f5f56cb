// The shader folder's files (shaders/ in the source tree) by the string table's own map of
// them (show::FragmentFile), so that a program can be rebuilt from the files the build embeds.
//
//   int index = showtool::stringOfShaderFile("post/grading.glsl");               // 28; -1 if none
//   std::string name = showtool::programName(19);                                // "grading"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "show/string_table.h"

namespace showtool {

// Every fragment's path, in string-table order.
std::vector<std::string> allShaderFiles();

// The string-table index of the fragment at `relativePath`, or -1.
int stringOfShaderFile(std::string_view relativePath);

// A name a person recognises a program by: its main (last) fragment's file name, and where
// other programs end in the same file, the fragments only some of them have:
// "grading", "blur_main (blur_horizontal, blur_size_2)", "copy_main (water_constants)".
std::string programName(int program);

}  // namespace showtool
