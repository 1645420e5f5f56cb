// The show's GLSL fragments, embedded byte for byte from the .glsl files at build time
// (see cmake/glsl.cmake). Each is NUL-terminated and ends with a line break.
#pragma once

// Declares the embedded GLSL fragments that StringTable in show/string_table.cpp indexes and that
// programFragments joins, in FragmentList order, into each program's source; the trailing line
// break keeps one fragment's last line apart from the next one's first.
extern const char glsl_shaders_lib_common[];
extern const char glsl_shaders_lib_noise[];
extern const char glsl_shaders_lib_distance_fields[];
extern const char glsl_shaders_scenes_lens_dirt_main[];
extern const char glsl_shaders_scenes_noise_texture_main[];
extern const char glsl_shaders_scenes_city_constants[];
extern const char glsl_shaders_scenes_buildings[];
extern const char glsl_shaders_scenes_lighting[];
extern const char glsl_shaders_scenes_city_fog_remap[];
extern const char glsl_shaders_scenes_city[];
extern const char glsl_shaders_lib_ray_marcher[];
extern const char glsl_shaders_lib_gbuffer_main[];
extern const char glsl_shaders_lib_reflection_main[];
// The blur fragments combine per program as header, direction, size, optional alpha switch, then
// main: program 4, blur H2 alpha-aware, is string entries 13, 14, 15, 16, 17.
extern const char glsl_shaders_post_blur_header[];
extern const char glsl_shaders_post_blur_horizontal[];
extern const char glsl_shaders_post_blur_size_2[];
extern const char glsl_shaders_post_blur_use_alpha[];
extern const char glsl_shaders_post_blur_main[];
extern const char glsl_shaders_post_blur_vertical[];
extern const char glsl_shaders_post_blur_size_3[];
extern const char glsl_shaders_lib_composite_main[];
extern const char glsl_shaders_lib_copy_main[];
// Programs 10 and 11 both start with this shared gather, then add the first-pass or second-pass
// fragment.
extern const char glsl_shaders_post_depth_of_field[];
extern const char glsl_shaders_post_depth_of_field_first[];
extern const char glsl_shaders_post_depth_of_field_second[];
extern const char glsl_shaders_post_downsample[];
extern const char glsl_shaders_post_bloom[];
extern const char glsl_shaders_post_chromatic_aberration[];
extern const char glsl_shaders_post_grading[];
extern const char glsl_shaders_post_fxaa[];
// The three water fragments are string-table entries 48 to 50, after the uniform names at 30 to
// 47, so the order of these declarations does not give a fragment's index.
extern const char glsl_shaders_scenes_water_constants[];
extern const char glsl_shaders_scenes_water_fog_remap[];
extern const char glsl_shaders_scenes_water[];
