#include "player/frame_renderer.h"

#include <cstdio>

#include "player/curves.h"
#include "show/passes.h"
#include "show/render_targets.h"
#include "show/string_table.h"
#include "show/timeline.h"

namespace player {
namespace {

constexpr GLenum kDrawBuffers[show::kMaxAttachments] = {
    GL_COLOR_ATTACHMENT0,     GL_COLOR_ATTACHMENT0 + 1, GL_COLOR_ATTACHMENT0 + 2, GL_COLOR_ATTACHMENT0 + 3,
    GL_COLOR_ATTACHMENT0 + 4, GL_COLOR_ATTACHMENT0 + 5, GL_COLOR_ATTACHMENT0 + 6, GL_COLOR_ATTACHMENT0 + 7,
};

enum class FrameKind { kWarmUp, kNormal, kUniformsOnly };

// Locations are looked up the first time a pass meets a program (programs are built after the
// GpuState exists) and again only if the program at that index was replaced, so a frame does
// no name look-ups.
const ProgramUniforms& uniformsOf(GpuState& gpu, int programIndex) {
  ProgramUniforms& u = gpu.uniforms[programIndex];
  const GLuint program = gpu.programs[programIndex];
  if (u.resolved && u.program == program) return u;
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
  for (int i = 0; i < show::kMaxPassInputs; ++i) {
    std::snprintf(name, sizeof name, "uImages[%i]", i);
    u.images[i] = glGetUniformLocation(program, name);
  }
  for (int s = 0; s < show::kStringCount; ++s) {
    if (show::isUniformName(s)) u.byName[s] = glGetUniformLocation(program, show::StringTable[s]);
  }
  u.v = glGetUniformLocation(program, "uV");
  u.frustum = glGetUniformLocation(program, "uFrustum");
  return u;
}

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

bool skipped(int targetSlot, FrameKind kind) {
  // Static targets hold the generated textures, made once in the warm-up frame; the screen is
  // not shown during loading.
  if (kind == FrameKind::kWarmUp) return targetSlot == show::kScreenSlot;
  return targetSlot != show::kScreenSlot && show::RenderTargetTable[targetSlot - 1].isStatic != 0;
}

void runPass(GpuState& gpu, int pass, int scene, float seconds, float beats, FrameKind kind) {
  const show::PassDesc& desc = show::PassTable[pass];
  const int slot = desc.targetSlot;
  if (skipped(slot, kind)) return;
  const bool drawing = kind != FrameKind::kUniformsOnly;
  const ProgramUniforms& u = uniformsOf(gpu, desc.programIndex);

  glUseProgram(gpu.programs[desc.programIndex]);
  int width = gpu.screenWidth;
  int height = gpu.screenHeight;
  if (slot != show::kScreenSlot) {
    const show::TargetSize size = show::renderTargetSize(slot - 1, gpu.screenWidth, gpu.screenHeight);
    width = size.width;
    height = size.height;
  }
  if (drawing) {
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffers[slot]);
    if (slot != show::kScreenSlot) {
      glDrawBuffers(show::RenderTargetTable[slot - 1].attachmentCount, kDrawBuffers);
    }
    glViewport(0, 0, width, height);
  }

  glUniform2f(u.resolution, static_cast<float>(width), static_cast<float>(height));
  glUniform1f(u.seconds, seconds);
  glUniform1f(u.beats, beats);
  const show::PassInputSet& inputs = show::PassInputs[pass];
  for (int i = 0; i < inputs.inputCount; ++i) {
    if (drawing) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
      glBindTexture(GL_TEXTURE_2D, gpu.textures[inputs.inputs[i].textureIndex]);
    }
    glUniform1i(u.images[i], i);
  }
  const show::SceneCurves& curves = show::SceneCurveTable[scene];
  const int first = show::firstCurve(curves);
  for (int i = 0; i < curves.curveCount; ++i) {
    const show::CurveDesc& curve = show::CurveTable[first + i];
    setCurveUniform(u.byName[curve.nameIndex], curve.componentCount, gpu.frame.uniformValues[i]);
  }
  glUniformMatrix4fv(u.v, 1, GL_FALSE, gpu.frame.uV);
  glUniformMatrix4fv(u.frustum, 1, GL_FALSE, gpu.frame.uFrustum);

  // A target too small to hold a pixel (the deepest bloom levels on a tiny screen) makes an
  // incomplete framebuffer; drawing into it would change nothing and only raise a GL error.
  if (drawing && width > 0 && height > 0) glRecti(-1, -1, 1, 1);
}

FrameResult runFrame(GpuState& gpu, float seconds, float beats, FrameKind kind,
                     const std::function<bool()>* stopRequested) {
  const int scene = findScene(beats);
  if (scene < 0) return FrameResult::kTimelineOver;
  evaluateScene(gpu.frame, scene, sceneLocalTime(scene, beats), gpu.screenWidth, gpu.screenHeight);
  const std::int32_t* list = &show::PassLists[show::ScenePassList[scene]];
  for (int n = 0; n < list[0]; ++n) {
    if (stopRequested && (*stopRequested)()) return FrameResult::kStopped;
    runPass(gpu, list[1 + n], scene, seconds, beats, kind);
  }
  return FrameResult::kDrawn;
}

FrameKind drawnKind(bool warmUp) { return warmUp ? FrameKind::kWarmUp : FrameKind::kNormal; }

}  // namespace

bool renderFrame(GpuState& gpu, float seconds, float beats, bool warmUp) {
  return runFrame(gpu, seconds, beats, drawnKind(warmUp), nullptr) == FrameResult::kDrawn;
}

FrameResult renderFrameUnlessStopped(GpuState& gpu, float seconds, float beats, bool warmUp,
                                     const std::function<bool()>& stopRequested) {
  return runFrame(gpu, seconds, beats, drawnKind(warmUp), &stopRequested);
}

bool replayFrameUniforms(GpuState& gpu, float seconds, float beats) {
  return runFrame(gpu, seconds, beats, FrameKind::kUniformsOnly, nullptr) == FrameResult::kDrawn;
}

}  // namespace player
