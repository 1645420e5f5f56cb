#include "show/string_table.h"

#include "show/glsl_sources.h"

namespace show {

const char* const StringTable[kStringCount] = {
    glsl_shaders_lib_common,                  // 0  common header
    glsl_shaders_lib_noise,                   // 1  hashes and noise
    glsl_shaders_lib_distance_fields,         // 2  distance fields
    glsl_shaders_scenes_lens_dirt_main,       // 3  lens-dirt generator main
    glsl_shaders_scenes_noise_texture_main,   // 4  noise-texture generator main
    glsl_shaders_scenes_city_constants,       // 5  city constants
    glsl_shaders_scenes_buildings,            // 6  buildings
    glsl_shaders_scenes_lighting,             // 7  lighting
    glsl_shaders_scenes_city_fog_remap,       // 8  city fog remap
    glsl_shaders_scenes_city,                 // 9  city scene
    glsl_shaders_lib_ray_marcher,             // 10 ray marcher and shading
    glsl_shaders_lib_gbuffer_main,            // 11 G-buffer main
    glsl_shaders_lib_reflection_main,         // 12 reflection main
    glsl_shaders_post_blur_header,            // 13 blur header
    glsl_shaders_post_blur_horizontal,        // 14 horizontal direction
    glsl_shaders_post_blur_size_2,            // 15 blur size 2
    glsl_shaders_post_blur_use_alpha,         // 16 alpha-aware switch
    glsl_shaders_post_blur_main,              // 17 blur kernel and main
    glsl_shaders_post_blur_vertical,          // 18 vertical direction
    glsl_shaders_post_blur_size_3,            // 19 blur size 3
    glsl_shaders_lib_composite_main,          // 20 reflection composite main
    glsl_shaders_lib_copy_main,               // 21 copy main
    glsl_shaders_post_depth_of_field,         // 22 depth-of-field header and gather
    glsl_shaders_post_depth_of_field_first,   // 23 depth of field, first pass
    glsl_shaders_post_depth_of_field_second,  // 24 depth of field, second pass
    glsl_shaders_post_downsample,             // 25 2 x 2 downsample
    glsl_shaders_post_bloom,                  // 26 bloom and lens dirt
    glsl_shaders_post_chromatic_aberration,   // 27 chromatic aberration
    glsl_shaders_post_grading,                // 28 grading and tone mapping
    glsl_shaders_post_fxaa,                   // 29 anti-aliasing
    "uOrigin",                                // 30
    "uAngles",                                // 31
    "uFovBias",                               // 32
    "uShake",                                 // 33
    "uFishEye",                               // 34
    "uChromaticAberrationRadius",             // 35
    "uWhite",                                 // 36
    "uBlack",                                 // 37
    "uSaturation",                            // 38
    "uLuminance",                             // 39
    "uGamma",                                 // 40
    "uFlash",                                 // 41
    "uTorusFloatY",                           // 42
    "uBuildingLights",                        // 43
    "uSharpDist",                             // 44
    "uSharpRange",                            // 45
    "uBlurFalloff",                           // 46
    "uMaxBlur",                               // 47
    glsl_shaders_scenes_water_constants,      // 48 water constants
    glsl_shaders_scenes_water_fog_remap,      // 49 water fog remap
    glsl_shaders_scenes_water,                // 50 water scene
    "uEgg",                                   // 51
};

}  // namespace show
