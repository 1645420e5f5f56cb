#include "player/gpu_resources.h"

namespace player {

// Placeholder until the show tables land: no programs, no targets.
void buildProgram(GpuState&, int) {}
void createRenderTargets(GpuState&) {}

}  // namespace player
