// The GPU test rig: one hidden offscreen GL context per test process (SDL's offscreen
// driver on Mesa llvmpipe), fragment programs built from strings exactly as the player
// builds them, small float targets, and read-back of the floats.
//
//   rig::Program p = rig::buildProgram({header, body});
//   ASSERT_TRUE(p.linked) << p.log;
//   GLuint input = rig::makeTexture(4, 4, pixels);
//   rig::Image out = rig::render(p.name, 8, 8, {.inputs = {input}, .uniforms = [&](GLuint prog) {
//     glUniform1f(glGetUniformLocation(prog, "uBeats"), 3.0f);
//   }});
//   EXPECT_FLOAT_EQ(out.at(2, 3)[0], 1.0f);
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "player/gpu_state.h"

namespace rig {

// Opens the context on first use; every other call here does so implicitly.
void ensureContext();

struct Program {
  GLuint name = 0;
  bool linked = false;
  std::string log;  // the driver's info log
};

// The player's program builder (player/program_builder.h), then link status and log.
Program buildProgram(const std::vector<std::string>& fragments);

// The source a program of the show is made of: its string-table fragments in order.
std::vector<std::string> showProgramFragments(int programIndex);

// Fragments joined into the one source GL sees.
std::string joined(const std::vector<std::string>& fragments);

// buildProgram with test expectations that glslangValidator accepts the joined source and
// the driver links it.
Program checkedProgram(const std::vector<std::string>& fragments);

// Program `programIndex` of the show, built as the player builds it and checked likewise.
Program showProgram(int programIndex);

// The show's programs and render targets for a width x height screen, as the loading sequence
// makes them before its warm-up frame.
void buildShow(player::GpuState& gpu, int width, int height);

struct Image {
  int width = 0;
  int height = 0;
  std::vector<float> rgba;  // rows bottom to top, as GL reads them back
  std::array<float, 4> at(int x, int y) const;
  bool allFinite() const;
};

struct RenderOptions {
  std::vector<GLuint> inputs;                    // bound to units 0.. and set as uImages[i]
  std::function<void(GLuint program)> uniforms;  // called with the program current
  int attachments = 1;                           // colour attachments of the target
  bool setStandardUniforms = true;               // uResolution (target size), uSeconds, uBeats = 0
};

// Renders one glRecti(-1,-1,1,1) into a fresh RGBA32F target of width x height (GL_CLAMP,
// linear) and returns attachment 0 (or every attachment with renderAll).
Image render(GLuint program, int width, int height, const RenderOptions& options = {});
std::vector<Image> renderAll(GLuint program, int width, int height, const RenderOptions& options = {});

// An RGBA32F texture with the given pixels (rows bottom to top).
GLuint makeTexture(int width, int height, const std::vector<float>& rgba, GLint filter = GL_LINEAR,
                   GLint wrap = GL_CLAMP);

// Runs Debian's reference GLSL front end on the joined source. Returns the empty string
// when it is valid, else its messages.
std::string glslangErrors(const std::string& source);

// The glCheck of the tests: GL_NO_ERROR expected; returns the error code otherwise.
GLenum lastGlError();

}  // namespace rig
