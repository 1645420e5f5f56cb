#include "player/frame_renderer.h"

namespace player {

// Placeholder until the timeline lands: the show runs to beat 222 and draws nothing.
bool renderFrame(GpuState&, float, float beats, bool) { return beats < 222.0f; }

}  // namespace player
