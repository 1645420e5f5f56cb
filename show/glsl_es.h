// The show's GLSL as GLSL ES 3.00, for WebGL2: the same fragments, rewritten as a program is
// assembled, so that there is one copy of the shaders.
//
//   std::vector<const char*> fragments = ...;  // a program's fragments, in order
//   show::GlslEsSource es = show::toGlslEs(fragments);
//   ... compile es.text, link, then for each d in es.defaults: glUniform1f(location of d.name, d.value)
//
// Three things differ: the first fragment's "#version 410" or "#version 420" line becomes
// "#version 300 es" with high precision for floats and ints; uniform initialisers, which GLSL ES
// does not allow, are removed and handed back, to be set once after linking (without them bloom
// and the lens dirt would read zero); and the filtered reads of targets drawn every frame go
// through borderTexture(). The desktop samples those targets with the legacy GL_CLAMP, whose taps
// past an edge blend with the transparent black border, and the post-processing kernels are
// tuned for it; GLSL ES has only the edge clamp, so borderTexture() weighs an edge clamp's sample
// by how much of the bilinear footprint lies inside the texture, which is the same sum. Reads of
// the generated textures (noise, lens dirt), which repeat, stay as they are.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "show/string_table.h"

namespace show {

struct UniformDefault {
  std::string name;
  float value;
};

struct GlslEsSource {
  std::string text;
  std::vector<UniformDefault> defaults;  // in source order
  std::string error;                     // empty when the rewrite understood every line
};

GlslEsSource toGlslEs(std::span<const char* const> fragments);

// The fragments of the show's string table that read targets drawn every frame with texture(),
// and which image units they read so (a bit per uImages[] index).
struct BorderReads {
  int fragment;
  unsigned imageUnits;
};
inline constexpr BorderReads kBorderReads[] = {
    {kFragmentCompositeMain, 1u << 1},  // the blurred reflections
    {kFragmentBlurMain, 1u << 0},
    {kFragmentDepthOfField, 1u << 0},
    {kFragmentDepthOfFieldFirst, 1u << 0},
    {kFragmentBloom, 0x7fu},  // the picture and six blur levels; uImages[7], the lens dirt, repeats
    {kFragmentChromaticAberration, 1u << 0},
    {kFragmentGrading, 1u << 0},
    {kFragmentFxaa, 1u << 0},
};

}  // namespace show
