// Building the show's programs and creating its render targets.
//
//   player::GpuState gpu{.screenWidth = w, .screenHeight = h};
//   for (int i = 0; i < show::kProgramCount; ++i) player::buildProgram(gpu, i);
//   player::createRenderTargets(gpu);
#pragma once

#include "player/gpu_state.h"

namespace player {

// Builds program `programIndex` of the program table from its fragments (program_builder.h).
// A program that fails is kept and used; the failure is reported on stderr.
void buildProgram(GpuState& gpu, int programIndex);

// Creates the framebuffers and float textures of every render target. Every object gets a
// label for graphics debuggers, as the passes get debug groups by name.
void createRenderTargets(GpuState& gpu);

// Deletes what createRenderTargets made, so that it can make them again at another size.
void deleteRenderTargets(GpuState& gpu);

}  // namespace player
