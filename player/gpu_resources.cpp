#include "player/gpu_resources.h"

#include <cstdio>

#include "player/gl_dialect.h"
#include "player/program_builder.h"
#include "player/program_diagnostics.h"
#include "show/passes.h"
#include "show/program_table.h"
#include "show/render_targets.h"

namespace player {

void buildProgram(GpuState& gpu, int programIndex) {
  // A failed build still yields a usable name, which the show keeps so that a broken program
  // degrades the picture instead of the run.
  const GLuint program = buildFragmentProgram(show::programFragments(programIndex));
  gpu.programs[programIndex] = program;
  char what[32];
  std::snprintf(what, sizeof what, "program %d", programIndex);
  labelObject(DebugObject::kProgram, program, what);
  reportProgramFailure(program, what);
}

void createRenderTargets(GpuState& gpu) {
  gpu.framebuffers[show::kScreenSlot] = 0;  // the screen, through the same look-up as a target
  glGenFramebuffers(show::kRenderTargetCount, &gpu.framebuffers[show::slotOfTarget(0)]);
  glGenTextures(show::kTextureCount, gpu.textures);
  int texture = 0;
  for (int k = 0; k < show::kRenderTargetCount; ++k) {
    const show::RenderTargetDesc& desc = show::RenderTargetTable[k];
    const show::TargetSize size = show::renderTargetSize(k, gpu.screenWidth, gpu.screenHeight);
    const GLuint framebuffer = gpu.framebuffers[show::slotOfTarget(k)];
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    char label[48];
    std::snprintf(label, sizeof label, "render target %d", k);
    labelObject(DebugObject::kFramebuffer, framebuffer, label);
    for (int a = 0; a < desc.attachmentCount; ++a) {
      glBindTexture(GL_TEXTURE_2D, gpu.textures[texture]);
      std::snprintf(label, sizeof label, "texture %d (render target %d)", texture, k);
      labelObject(DebugObject::kTexture, gpu.textures[texture], label);
      // No data: every texel is written by a pass before anything reads it.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, size.width, size.height, 0, GL_RGBA, GL_FLOAT, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      if (desc.isStatic == 0) {
        // Taps past an edge blend with the transparent black border, which the post-processing
        // kernels are tuned for (gl_dialect.h). Generated textures keep GL_REPEAT and tile.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clampedTargetWrap());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clampedTargetWrap());
      }
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(a), GL_TEXTURE_2D,
                             gpu.textures[texture], 0);
      ++texture;
    }
  }
}

void deleteRenderTargets(GpuState& gpu) {
  glDeleteFramebuffers(show::kRenderTargetCount, &gpu.framebuffers[1]);
  glDeleteTextures(show::kTextureCount, gpu.textures);
}

}  // namespace player
