// The show's programs built from the GLSL files of a shader folder instead of the embedded
// strings, and rebuilt when those files change. A program that does not build prints its log,
// with each message at its file and line, on stderr and is not used: the last good program
// (at start, the embedded one) stays in place. Only `showtool preview` does this; the players
// always use the embedded strings.
//
//   showtool::LiveShaders shaders("shaders");   // reads the files; throws ToolError if none
//   shaders.buildAll(gpu);                      // every program, from the files where they build
//   std::vector<int> replaced = shaders.reload(gpu, {"post/grading.glsl"});
#pragma once

#include <array>
#include <string>
#include <vector>

#include "player/gpu_state.h"
#include "show/program_table.h"
#include "show/string_table.h"

namespace showtool {

class LiveShaders {
 public:
  // Reads every fragment file of the show under `folder`. Fragments without a readable file
  // keep their embedded text (one note on stderr for the missing ones, one line for each that
  // is there but is no source: a FIFO, a device, empty, huge); a folder holding none of them is
  // an error.
  explicit LiveShaders(std::string folder);

  const std::string& folder() const { return folder_; }

  // Builds every program from the current texts; one that fails is built from the embedded
  // strings instead, as the player would.
  void buildAll(player::GpuState& gpu);

  // Reads the files at `changedPaths` (relative to the folder; others are ignored) and
  // rebuilds every program that uses one of them. Returns the indices of the programs that
  // were replaced, in table order; programs that failed keep their last good build. A file
  // that cannot be read as a source (removed, a directory, a FIFO, a device, empty, huge) is
  // one line at its path and changes nothing; a program that failed and builds again is said.
  std::vector<int> reload(player::GpuState& gpu, const std::vector<std::string>& changedPaths);

 private:
  struct Build {
    GLuint program = 0;            // 0 when it failed
    std::vector<std::string> log;  // the driver's messages at their files and lines
  };
  Build build(int index) const;
  std::string displayPath(int stringIndex) const;

  std::string folder_;
  std::array<std::string, show::kStringCount> texts_;
  std::array<bool, show::kStringCount> fromFile_{};
  std::array<bool, show::kProgramCount> failing_{};  // its last build from the files failed
};

}  // namespace showtool
