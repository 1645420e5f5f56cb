#include "tools/showtool/preview/shader_files.h"

#include <algorithm>

#include "show/program_table.h"

namespace showtool {

const char* const ShaderFileOfString[show::kStringCount] = {
    "lib/common.glsl",                  // 0
    "lib/noise.glsl",                   // 1
    "lib/distance_fields.glsl",         // 2
    "scenes/lens_dirt_main.glsl",       // 3
    "scenes/noise_texture_main.glsl",   // 4
    "scenes/city_constants.glsl",       // 5
    "scenes/buildings.glsl",            // 6
    "scenes/lighting.glsl",             // 7
    "scenes/city_fog_remap.glsl",       // 8
    "scenes/city.glsl",                 // 9
    "lib/ray_marcher.glsl",             // 10
    "lib/gbuffer_main.glsl",            // 11
    "lib/reflection_main.glsl",         // 12
    "post/blur_header.glsl",            // 13
    "post/blur_horizontal.glsl",        // 14
    "post/blur_size_2.glsl",            // 15
    "post/blur_use_alpha.glsl",         // 16
    "post/blur_main.glsl",              // 17
    "post/blur_vertical.glsl",          // 18
    "post/blur_size_3.glsl",            // 19
    "lib/composite_main.glsl",          // 20
    "lib/copy_main.glsl",               // 21
    "post/depth_of_field.glsl",         // 22
    "post/depth_of_field_first.glsl",   // 23
    "post/depth_of_field_second.glsl",  // 24
    "post/downsample.glsl",             // 25
    "post/bloom.glsl",                  // 26
    "post/chromatic_aberration.glsl",   // 27
    "post/grading.glsl",                // 28
    "post/fxaa.glsl",                   // 29
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // 30..38: names
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,                        // 39..47: names
    "scenes/water_constants.glsl",  // 48
    "scenes/water_fog_remap.glsl",  // 49
    "scenes/water.glsl",            // 50
    nullptr,                        // 51: name
};

std::vector<std::string> allShaderFiles() {
  std::vector<std::string> paths;
  for (const char* path : ShaderFileOfString) {
    if (path) paths.push_back(path);
  }
  return paths;
}

int stringOfShaderFile(std::string_view relativePath) {
  for (int i = 0; i < show::kStringCount; ++i) {
    if (ShaderFileOfString[i] && relativePath == ShaderFileOfString[i]) return i;
  }
  return -1;
}

namespace {

std::vector<int> fragmentsOf(int program) {
  const show::ProgramDesc& desc = show::ProgramTable[program];
  return {show::FragmentList + desc.firstFragment,
          show::FragmentList + desc.firstFragment + desc.fragmentCount};
}

// "post/blur_main.glsl" -> "blur_main"
std::string stem(int stringIndex) {
  std::string path = ShaderFileOfString[stringIndex];
  path = path.substr(path.rfind('/') + 1);
  return path.substr(0, path.rfind('.'));
}

}  // namespace

std::string programName(int program) {
  const std::vector<int> own = fragmentsOf(program);
  const int main = own.back();
  std::vector<std::vector<int>> sharingMain;
  for (int p = 0; p < show::kProgramCount; ++p) {
    if (fragmentsOf(p).back() == main) sharingMain.push_back(fragmentsOf(p));
  }
  std::string name = stem(main), distinct;
  if (sharingMain.size() < 2) return name;
  for (int s : own) {
    const bool inAll =
        std::all_of(sharingMain.begin(), sharingMain.end(), [s](const std::vector<int>& other) {
          return std::find(other.begin(), other.end(), s) != other.end();
        });
    if (!inAll) distinct += (distinct.empty() ? "" : ", ") + stem(s);
  }
  return name + " (" + distinct + ")";
}

}  // namespace showtool
