// Probing single GLSL functions of the shader library on the GPU: the library's fragments
// followed by a small test-only main, rendered into a few pixels and read back.
//
//   rig::Program p = probe::build({show::kFragmentCommon, show::kFragmentNoise},
//                                 "void main(){ outColor0 = h4(gl_FragCoord.x); }");
//   rig::Image out = rig::render(p.name, 4, 1);
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "show/string_table.h"
#include "tests/support/gl_rig.h"

namespace probe {

// The program made of the named string-table fragments and then `body`.
inline rig::Program build(const std::vector<int>& stringIndices, const std::string& body) {
  std::vector<std::string> fragments;
  for (int index : stringIndices) fragments.emplace_back(show::StringTable[index]);
  fragments.push_back(body);
  return rig::buildProgram(fragments);
}

// The whole source of such a program, for rig::glslangErrors.
inline std::string joined(const std::vector<std::string>& fragments) {
  std::string source;
  for (const std::string& f : fragments) source += f;
  return source;
}

// Evaluates `expression` (a vec4 in GLSL, free to use `int index`, the pixel's position in a
// row of `count` pixels) once per index and returns the results in index order.
inline std::vector<std::array<float, 4>> evaluate(const std::vector<int>& stringIndices,
                                                  const std::string& declarations,
                                                  const std::string& expression, int count,
                                                  const rig::RenderOptions& options = {}) {
  const std::string body =
      declarations + "\nvoid main() {\n  int index = int(gl_FragCoord.x);\n  outColor0 = " + expression +
      ";\n}\n";
  rig::Program program = build(stringIndices, body);
  EXPECT_TRUE(program.linked) << program.log;
  if (!program.linked) return std::vector<std::array<float, 4>>(static_cast<size_t>(count));
  const rig::Image image = rig::render(program.name, count, 1, options);
  std::vector<std::array<float, 4>> values;
  for (int i = 0; i < count; ++i) values.push_back(image.at(i, 0));
  glDeleteProgram(program.name);
  return values;
}

}  // namespace probe
