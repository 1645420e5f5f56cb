// The show's GLSL as GLSL ES 3.00, for WebGL2: the same fragments, rewritten as a program is
// assembled, so that there is one copy of the shaders.
//
//   std::vector<const char*> fragments = ...;  // a program's fragments, in order
//   show::GlslEsSource es = show::toGlslEs(fragments);
//   ... compile es.text, link, then for each d in es.defaults: glUniform1f(location of d.name, d.value)
//
// Two things differ: the first fragment's "#version 410" or "#version 420" line becomes
// "#version 300 es" with high precision for floats and ints; and uniform initialisers, which
// GLSL ES does not allow, are removed and handed back, to be set once after linking (without
// them bloom and the lens dirt would read zero).
#pragma once

#include <span>
#include <string>
#include <vector>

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

}  // namespace show
