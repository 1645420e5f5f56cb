// Keeps the uniform values left in the programs equal to what a player that ran the show from
// its start at 60 frames per second would have left at the time about to be drawn, however the
// renderer got there (frames in show order, the preview's jumps back and forth, rebuilt
// programs). ShowRenderer (renderer.h) holds one; nothing else needs to.
//
// A frame sets every uniform its scene animates before every pass; what it does not set (for
// example uEgg, which only scene 10 animates) it reads from earlier scenes. Going forward,
// the last grid frame of each scene passed over is replayed without drawing.
// Going back to an earlier scene, every program first gets back the values it was built with,
// since later scenes may have set uniforms that no earlier scene sets, and then the scenes
// before the target are replayed from the first.
//
//   showtool::UniformReplay replay(gpu);      // right after the programs are built
//   replay.prepareFor(time);                  // before every frame
//   player::renderFrame(gpu, time.seconds, time.beats, player::FrameMode::kShow);
//   replay.programReplaced(19);               // after a rebuild; the next prepareFor replays all
#pragma once

#include <vector>

#include "player/gpu_state.h"
#include "player/show_time.h"
#include "show/program_table.h"

namespace showtool {

class UniformReplay {
 public:
  // Records the value every program holds, as built, for each animated uniform it declares.
  explicit UniformReplay(player::GpuState& gpu);

  void prepareFor(player::ShowTime time);

  // Records program `index`'s values as built and replays every scene before the next frame.
  void programReplaced(int index);

 private:
  struct Saved {
    GLint location;
    GLenum type;
    float values[4];
  };
  void record(int index);
  void restoreAll();

  player::GpuState& gpu_;
  std::vector<Saved> saved_[show::kProgramCount];
  int nextSceneToReplay_ = 0;  // scenes before this one are replayed or drawn through
};

}  // namespace showtool
