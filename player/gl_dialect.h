// What differs between the two GL dialects the player draws with: desktop OpenGL 4.2 in a
// compatibility context (gl_dialect_desktop.cpp) and WebGL2 / OpenGL ES 3.0
// (gl_dialect_webgl.cpp). Exactly one of the two files is built; everything else in player/
// uses only what both dialects have.
//
// A program is built from the show's GLSL fragments in three steps, which
// player/program_builder.h runs in order:
//
//   std::vector<std::string> sources = player::dialectSources(fragments);  // as this dialect takes them
//   GLuint program = player::linkDialectProgram(sources);  // a name even when the build fails
//   player::setUpLinkedProgram(program, fragments);       // what the rewrite took out
//
// and every pass covers its viewport with one draw:
//
//   player::drawFullScreen();
#pragma once

#include <span>
#include <string>
#include <vector>

#include "player/gl_api.h"

namespace player {

// The program's fragments, in order, as this dialect's compiler takes them. Desktop: the
// texts unchanged. WebGL: the version line and precision of GLSL ES 3.00, no uniform
// initialisers, and the border blend for reads of clamped targets.
std::vector<std::string> dialectSources(std::span<const char* const> fragments);

// Builds one program from `sources` joined in order, as a fragment stage drawn over the
// viewport (desktop: a separable fragment-only program; WebGL: linked with the shared
// full-screen-triangle vertex shader). A program that fails to build still gets its name,
// with the compiler's messages in its info log.
GLuint linkDialectProgram(const std::vector<std::string>& sources);

// Gives a linked program whatever dialectSources had to leave out of `fragments` (WebGL: the
// values of the uniform initialisers). Desktop: nothing.
void setUpLinkedProgram(GLuint program, std::span<const char* const> fragments);

// Covers the current viewport with the current program (desktop: glRecti(-1, -1, 1, 1);
// WebGL: a full-screen triangle).
void drawFullScreen();

// The wrap mode of the textures of targets that are drawn every frame. Desktop: the legacy
// GL_CLAMP, whose taps past an edge blend with the transparent black border; WebGL has no
// such mode: GL_CLAMP_TO_EDGE, with the blend done in the shader.
GLint clampedTargetWrap();

// Names for a graphics debugger: a group around each pass, a label on each object. No-ops
// where the driver has no GL_KHR_debug (and in WebGL).
void beginDebugGroup(const char* name);
void endDebugGroup();
enum class DebugObject { kProgram, kFramebuffer, kTexture };
void labelObject(DebugObject kind, GLuint name, const char* label);

}  // namespace player
