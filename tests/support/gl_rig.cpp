/*
 * Implements the rig on one lazily opened offscreen context, which every entry point opens through
 * ensureContext before touching GL. Programs come from the player's builder fed with string
 * fragments, and checkedProgram adds a glslangValidator pass and gtest expectations on top.
 * renderAll creates a temporary framebuffer with one float texture per attachment, binds inputs
 * and uniforms, draws one full-screen rectangle, reads every attachment back, and deletes the
 * framebuffer and its textures. Input textures and programs stay with the caller.
 */
#include "tests/support/gl_rig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/platform.h"
#include "player/gpu_resources.h"
#include "player/program_builder.h"
#include "player/program_diagnostics.h"
#include "show/program_table.h"
#include "show/string_table.h"

namespace rig {

// Big enough for tests that draw into the window itself (framebuffer 0).
constexpr int kWindowSize = 1024;

void ensureContext() {
  // Set only after openOffscreen succeeds; on failure the process aborts, since no GPU test could
  // run.
  static bool open = false;
  if (open) return;
  platform::Display display;
  if (!platform::openOffscreen(kWindowSize, kWindowSize, display)) {
    std::fprintf(stderr, "the GPU test rig cannot open an offscreen GL context\n");
    std::abort();
  }
  open = true;
}

Program buildProgram(const std::vector<std::string>& fragments) {
  ensureContext();
  std::vector<const char*> strings;
  // The c_str pointers stay valid because `fragments` outlives the build call.
  for (const std::string& f : fragments) strings.push_back(f.c_str());
  Program program;
  program.name = player::buildFragmentProgram(strings);
  program.linked = player::programLinked(program.name);
  program.log = player::programInfoLog(program.name);
  return program;
}

std::vector<std::string> showProgramFragments(int programIndex) {
  const std::vector<const char*> fragments = show::programFragments(programIndex);
  return {fragments.begin(), fragments.end()};
}

std::string joined(const std::vector<std::string>& fragments) {
  std::string source;
  for (const std::string& f : fragments) source += f;
  return source;
}

Program checkedProgram(const std::vector<std::string>& fragments) {
  // EXPECT rather than ASSERT: a failure is recorded but the program is still built, so the test
  // sees both the validator messages and the link log.
  EXPECT_EQ(glslangErrors(joined(fragments)), "");
  Program program = buildProgram(fragments);
  EXPECT_TRUE(program.linked) << program.log;
  return program;
}

Program showProgram(int programIndex) {
  // Tags any failure raised inside checkedProgram with the program index.
  SCOPED_TRACE("program " + std::to_string(programIndex));
  return checkedProgram(showProgramFragments(programIndex));
}

void buildShow(player::GpuState& gpu, int width, int height) {
  ensureContext();
  gpu.screenWidth = width;
  gpu.screenHeight = height;
  for (int p = 0; p < show::kProgramCount; ++p) player::buildProgram(gpu, p);
  player::createRenderTargets(gpu);
}

std::array<float, 4> Image::at(int x, int y) const {
  // Four floats per pixel, row-major. For example, width 8 at (2, 3) gives (3*8+2)*4 = 104. The
  // size_t casts keep the product from overflowing int. x and y must lie inside the image.
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Image::allFinite() const {
  for (float v : rgba) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

GLuint makeTexture(int width, int height, const std::vector<float>& rgba, GLint filter, GLint wrap) {
  ensureContext();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // An empty vector allocates uninitialised storage; renderAll uses this for its targets.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT,
               rgba.empty() ? nullptr : rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return texture;
}

std::vector<Image> renderAll(GLuint program, int width, int height, const RenderOptions& options) {
  ensureContext();
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // Texture a is attached at GL_COLOR_ATTACHMENT0+a and listed in drawBuffers, so fragment output
  // a lands in it.
  std::vector<GLuint> targets(static_cast<size_t>(options.attachments));
  std::vector<GLenum> drawBuffers;
  for (int a = 0; a < options.attachments; ++a) {
    targets[static_cast<size_t>(a)] = makeTexture(width, height, {}, GL_LINEAR, GL_CLAMP);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(a), GL_TEXTURE_2D,
                           targets[static_cast<size_t>(a)], 0);
    drawBuffers.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(a));
  }
  glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
  glViewport(0, 0, width, height);
  glUseProgram(program);
  // glGetUniformLocation gives -1 for uniforms the program lacks, and GL ignores glUniform at -1,
  // so programs without these uniforms still render.
  if (options.setStandardUniforms) {
    glUniform2f(glGetUniformLocation(program, "uResolution"), static_cast<float>(width),
                static_cast<float>(height));
    glUniform1f(glGetUniformLocation(program, "uSeconds"), 0.0f);
    glUniform1f(glGetUniformLocation(program, "uBeats"), 0.0f);
  }
  // Input i goes to texture unit i and to uImages[i].
  for (size_t i = 0; i < options.inputs.size(); ++i) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindTexture(GL_TEXTURE_2D, options.inputs[i]);
    const std::string name = "uImages[" + std::to_string(i) + "]";
    glUniform1i(glGetUniformLocation(program, name.c_str()), static_cast<GLint>(i));
  }
  // Returns to unit 0 so binds made later, for example in the callback, leave the inputs in place.
  glActiveTexture(GL_TEXTURE0);
  // Runs after the standard uniforms, so it can override them.
  if (options.uniforms) options.uniforms(program);
  // Covers clip space from -1 to 1, which is every pixel of the viewport.
  glRecti(-1, -1, 1, 1);

  std::vector<Image> images;
  for (int a = 0; a < options.attachments; ++a) {
    Image image{width, height,
                std::vector<float>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
    glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(a));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, image.rgba.data());
    images.push_back(std::move(image));
  }
  // Only the framebuffer and its targets are deleted; the images own copies of the pixels.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(static_cast<GLsizei>(targets.size()), targets.data());
  return images;
}

Image render(GLuint program, int width, int height, const RenderOptions& options) {
  // Needs at least one attachment, or front() has nothing to return.
  return std::move(renderAll(program, width, height, options).front());
}

std::string glslangErrors(const std::string& source) {
  char path[] = "/tmp/glslang-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "cannot create a temporary file";
  {
    // The ofstream is closed at the end of this block, so the file is complete before the
    // validator reads it.
    std::ofstream out(path, std::ios::binary);
    out << source;
  }
  close(fd);
  // 2>&1 captures the messages from both streams.
  const std::string command = std::string("glslangValidator --stdin -S frag < ") + path + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot run glslangValidator";
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  std::remove(path);
  // On a nonzero exit the result is never empty, because a fixed message stands in for missing
  // output.
  return status == 0 ? std::string() : (output.empty() ? "glslangValidator failed" : output);
}

GLenum lastGlError() {
  // GL can hold several error flags; the loop drains them all so the next check starts clean, and
  // the first one is returned.
  GLenum first = glGetError();
  while (glGetError() != GL_NO_ERROR) {
  }
  return first;
}

}  // namespace rig
