/*
 * Rewrites the fragments as dialect sources, links them, applies the post-link set-up, and returns
 * the name whether or not the link succeeded.
 */
#include "player/program_builder.h"

#include "player/gl_dialect.h"

namespace player {

GLuint buildFragmentProgram(std::span<const char* const> fragments) {
  const GLuint program = linkDialectProgram(dialectSources(fragments));
  setUpLinkedProgram(program, fragments);
  return program;
}

}  // namespace player
