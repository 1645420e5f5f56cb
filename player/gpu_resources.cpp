#include "player/gpu_resources.h"

#include <cstdio>

#include "player/program_diagnostics.h"
#include "show/program_table.h"
#include "show/render_targets.h"
#include "show/string_table.h"

namespace player {

void buildProgram(GpuState& gpu, int programIndex) {
  const show::ProgramDesc& desc = show::ProgramTable[programIndex];
  const char* sources[show::kFragmentListLength];
  for (int f = 0; f < desc.fragmentCount; ++f) {
    sources[f] = show::StringTable[show::FragmentList[desc.firstFragment + f]];
  }
  // GL joins the fragments in order into one source; a failed build still yields a usable
  // name, which the show keeps so a broken program degrades the picture instead of the run.
  const GLuint program = glCreateShaderProgramv(GL_FRAGMENT_SHADER, desc.fragmentCount, sources);
  gpu.programs[programIndex] = program;
  char what[32];
  std::snprintf(what, sizeof what, "program %d", programIndex);
  reportProgramFailure(program, what);
}

void createRenderTargets(GpuState& gpu) {
  gpu.framebuffers[0] = 0;  // the screen, so slot 0 goes through the same look-up
  glGenFramebuffers(show::kRenderTargetCount, &gpu.framebuffers[1]);
  glGenTextures(show::kTextureCount, gpu.textures);
  int texture = 0;
  for (int k = 0; k < show::kRenderTargetCount; ++k) {
    const show::RenderTargetDesc& desc = show::RenderTargetTable[k];
    const show::TargetSize size = show::renderTargetSize(k, gpu.screenWidth, gpu.screenHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffers[k + 1]);
    for (int a = 0; a < desc.attachmentCount; ++a) {
      glBindTexture(GL_TEXTURE_2D, gpu.textures[texture]);
      // No data: every texel is written by a pass before anything reads it.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, size.width, size.height, 0, GL_RGBA, GL_FLOAT, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      if (desc.isStatic == 0) {
        // The legacy clamp: taps past an edge blend with the transparent black border, which
        // the post-processing kernels are tuned for. Generated textures keep GL_REPEAT and tile.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
      }
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(a), GL_TEXTURE_2D,
                             gpu.textures[texture], 0);
      ++texture;
    }
  }
}

}  // namespace player
