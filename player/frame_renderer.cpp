/*
 * Renders one point of show time. The scene is looked up from the beat, and its curves and camera
 * are evaluated into gpu.frame. Each pass of the scene's list that the mode does not skip is then
 * handled in two halves: setPassUniforms makes the program current and sends the uniforms, and
 * drawPass or drawInBands binds the target and inputs and covers the viewport. Uniform locations
 * are cached per program index in gpu.uniforms, so later frames do no look-ups.
 * replayFrameUniforms runs only the first half, over the same passes a show frame uses.
 */
#include "player/frame_renderer.h"

#include <algorithm>
#include <cstdio>

#include "player/curves.h"
#include "player/gl_dialect.h"
#include "show/passes.h"
#include "show/program_table.h"
#include "show/render_targets.h"
#include "show/string_table.h"
#include "show/timeline.h"

namespace player {
namespace {

// glDrawBuffers reads the first n entries, so a program with n outputs writes output i to colour
// attachment i.
constexpr GLenum kDrawBuffers[show::kMaxAttachments] = {
    GL_COLOR_ATTACHMENT0,     GL_COLOR_ATTACHMENT0 + 1, GL_COLOR_ATTACHMENT0 + 2, GL_COLOR_ATTACHMENT0 + 3,
    GL_COLOR_ATTACHMENT0 + 4, GL_COLOR_ATTACHMENT0 + 5, GL_COLOR_ATTACHMENT0 + 6, GL_COLOR_ATTACHMENT0 + 7,
};

// Locations are looked up the first time a pass meets a program (programs are built after the
// GpuState exists) and again only if the program at that index was replaced, so a frame does
// no name look-ups.
const ProgramUniforms& uniformsOf(GpuState& gpu, int programIndex) {
  ProgramUniforms& u = gpu.uniforms[programIndex];
  const GLuint program = gpu.programs[programIndex];
  if (u.resolved && u.program == program) return u;
  // The whole record is reset, so no location of a replaced program survives. A location of -1
  // makes GL ignore the matching glUniform* call, so uniforms a program lacks cost nothing.
  u = ProgramUniforms{};
  u.program = program;
  u.resolved = true;
  for (GLint& location : u.images) location = -1;
  for (GLint& location : u.byName) location = -1;
  if (program == 0) return u;  // never built: every set is ignored
  u.resolution = glGetUniformLocation(program, "uResolution");
  u.seconds = glGetUniformLocation(program, "uSeconds");
  u.beats = glGetUniformLocation(program, "uBeats");
  char name[128];
  // Each array element is looked up by its own name ("uImages[0]", "uImages[1]", ...), up to
  // kMaxPassInputs.
  for (int i = 0; i < show::kMaxPassInputs; ++i) {
    std::snprintf(name, sizeof name, "uImages[%i]", i);
    u.images[i] = glGetUniformLocation(program, name);
  }
  // Only table strings flagged as uniform names are looked up; every other byName slot stays -1.
  for (int s = 0; s < show::kStringCount; ++s) {
    if (show::isUniformName(s)) u.byName[s] = glGetUniformLocation(program, show::StringTable[s]);
  }
  u.v = glGetUniformLocation(program, "uV");
  u.frustum = glGetUniformLocation(program, "uFrustum");
  return u;
}

// The component count picks the vector size. Any count other than 1 to 3 sends four floats, which
// stays within a uniformValues row of four.
void setCurveUniform(GLint location, int componentCount, const float* values) {
  switch (componentCount) {
    case 1:
      glUniform1fv(location, 1, values);
      break;
    case 2:
      glUniform2fv(location, 1, values);
      break;
    case 3:
      glUniform3fv(location, 1, values);
      break;
    default:
      glUniform4fv(location, 1, values);
      break;
  }
}

bool skipped(int pass, FrameMode mode) {
  // Static targets hold the generated textures, made once in the warm-up frame; the screen is
  // not shown during loading.
  if (mode == FrameMode::kWarmUp) return show::PassTable[pass].targetSlot == show::kScreenSlot;
  // In a show frame, static targets already hold what the warm-up frame generated, so their
  // generators are not run again.
  return show::drawsStaticTarget(pass);
}

void drawInBands(GpuState& gpu, int pass) {
  const show::TargetSize size = bindPassTarget(gpu, pass);
  if (size.width <= 0 || size.height <= 0) return;
  // For example, width 1280 gives 16384 / 1280 = 12 rows per band, so 60 bands over 720 rows. A
  // width above 16384 still gets one row per band.
  const int rows = std::max(1, kBandPixels / size.width);
  glEnable(GL_SCISSOR_TEST);
  for (int y = 0; y < size.height; y += rows) {
    glScissor(0, y, size.width, rows);
    drawFullScreen();
  }
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace

void useProgramAndInputs(GpuState& gpu, int pass) {
  const int programIndex = show::PassTable[pass].programIndex;
  // Locations are resolved before the program is made current. glUniform1i acts on the current
  // program, so glUseProgram must come first.
  const ProgramUniforms& u = uniformsOf(gpu, programIndex);
  glUseProgram(gpu.programs[programIndex]);
  const show::PassInputSet& inputs = show::PassInputs[pass];
  // Input i samples unit i, the unit bindPassTarget binds its texture to.
  for (int i = 0; i < inputs.inputCount; ++i) glUniform1i(u.images[i], i);
}

// Expects gpu.frame to have been evaluated for `scene`, because curve i is read from slot i.
void setPassUniforms(GpuState& gpu, int pass, int scene, float seconds, float beats) {
  const show::PassDesc& desc = show::PassTable[pass];
  const ProgramUniforms& u = uniformsOf(gpu, desc.programIndex);
  useProgramAndInputs(gpu, pass);
  // The size comes from the same slotSize call bindPassTarget uses, so uResolution matches the
  // viewport.
  const show::TargetSize size = show::slotSize(desc.targetSlot, gpu.screenWidth, gpu.screenHeight);
  glUniform2f(u.resolution, static_cast<float>(size.width), static_cast<float>(size.height));
  glUniform1f(u.seconds, seconds);
  glUniform1f(u.beats, beats);
  const show::SceneCurves& curves = show::SceneCurveTable[scene];
  const int first = show::firstCurve(curves);
  for (int i = 0; i < curves.curveCount; ++i) {
    const show::CurveDesc& curve = show::CurveTable[first + i];
    setCurveUniform(u.byName[curve.nameIndex], curve.componentCount, gpu.frame.uniformValues[i]);
  }
  glUniformMatrix4fv(u.v, 1, GL_FALSE, gpu.frame.uV);
  glUniformMatrix4fv(u.frustum, 1, GL_FALSE, gpu.frame.uFrustum);
}

show::TargetSize bindPassTarget(GpuState& gpu, int pass) {
  const int slot = show::PassTable[pass].targetSlot;
  const show::TargetSize size = show::slotSize(slot, gpu.screenWidth, gpu.screenHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffers[slot]);
  // The screen's framebuffer keeps its own draw buffer.
  if (slot != show::kScreenSlot) {
    // Only the attachments the program writes; the others keep what they hold.
    glDrawBuffers(show::ProgramOutputCount[show::PassTable[pass].programIndex], kDrawBuffers);
  }
  glViewport(0, 0, size.width, size.height);
  const show::PassInputSet& inputs = show::PassInputs[pass];
  for (int i = 0; i < inputs.inputCount; ++i) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindTexture(GL_TEXTURE_2D, gpu.textures[inputs.inputs[i].textureIndex]);
  }
  return size;
}

void drawPass(GpuState& gpu, int pass) {
  const show::TargetSize size = bindPassTarget(gpu, pass);
  // A target too small to hold a pixel (the deepest bloom levels on a tiny screen) makes an
  // incomplete framebuffer; drawing into it would change nothing and only raise a GL error.
  if (size.width > 0 && size.height > 0) drawFullScreen();
}

bool renderFrame(GpuState& gpu, float seconds, float beats, FrameMode mode) {
  const int scene = findScene(beats);
  // Past the end, nothing is evaluated or bound.
  if (scene < 0) return false;
  evaluateScene(gpu.frame, scene, sceneLocalTime(scene, beats), gpu.screenWidth, gpu.screenHeight);
  for (const int pass : show::passList(scene)) {
    if (skipped(pass, mode)) continue;
    beginDebugGroup(show::PassName[pass]);
    setPassUniforms(gpu, pass, scene, seconds, beats);
    if (mode == FrameMode::kWarmUp) {
      drawInBands(gpu, pass);
    } else {
      drawPass(gpu, pass);
    }
    endDebugGroup();
  }
  return true;
}

bool replayFrameUniforms(GpuState& gpu, float seconds, float beats) {
  const int scene = findScene(beats);
  if (scene < 0) return false;
  evaluateScene(gpu.frame, scene, sceneLocalTime(scene, beats), gpu.screenWidth, gpu.screenHeight);
  for (const int pass : show::passList(scene)) {
    // Uses the show mode's skip rule, so it touches the same programs a show frame would.
    if (!skipped(pass, FrameMode::kShow)) setPassUniforms(gpu, pass, scene, seconds, beats);
  }
  return true;
}

}  // namespace player
