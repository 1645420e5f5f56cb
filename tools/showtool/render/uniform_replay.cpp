/*
 * Keeps programs' animated uniforms as a show run from the start would leave them. record saves
 * each program's float and vector uniforms whose names are in the string table's uniform list.
 * prepareFor replays the last grid frame of each skipped scene. Going back, or after
 * programReplaced, it first restores the saved values through restoreAll.
 */
#include "tools/showtool/render/uniform_replay.h"

#include <string_view>

#include "player/curves.h"
#include "player/frame_renderer.h"
#include "player/show_time.h"
#include "show/string_table.h"
#include "show/timeline.h"

namespace showtool {
namespace {

bool isAnimatedName(const char* name) {
  for (int s = 0; s < show::kStringCount; ++s) {
    // A uniform counts as animated only when its exact name is one of the string table's uniform
    // names.
    if (show::isUniformName(s) && std::string_view(name) == show::StringTable[s]) return true;
  }
  return false;
}

int componentsOf(GLenum type) {
  switch (type) {
    case GL_FLOAT:
      return 1;
    case GL_FLOAT_VEC2:
      return 2;
    case GL_FLOAT_VEC3:
      return 3;
    case GL_FLOAT_VEC4:
      return 4;
    default:
      return 0;  // the show animates floats and float vectors only
  }
}

}  // namespace

UniformReplay::UniformReplay(player::GpuState& gpu) : gpu_(gpu) {
  for (int i = 0; i < show::kProgramCount; ++i) record(i);
}

void UniformReplay::record(int index) {
  saved_[index].clear();
  const GLuint program = gpu_.programs[index];
  // A program that was not built has no saved values, and restoreAll then sets nothing for it.
  if (program == 0) return;
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint u = 0; u < count; ++u) {
    char name[128];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(u), sizeof name, nullptr, &size, &type, name);
    if (componentsOf(type) == 0 || !isAnimatedName(name)) continue;
    // values holds four floats; a float or vec2 fills only its first ones, and restoreAll writes
    // back just that many.
    Saved saved{glGetUniformLocation(program, name), type, {}};
    glGetUniformfv(program, saved.location, saved.values);
    saved_[index].push_back(saved);
  }
}

void UniformReplay::restoreAll() {
  for (int i = 0; i < show::kProgramCount; ++i) {
    const GLuint program = gpu_.programs[i];
    for (const Saved& s : saved_[i]) {
      switch (componentsOf(s.type)) {
        case 1:
          glProgramUniform1fv(program, s.location, 1, s.values);
          break;
        case 2:
          glProgramUniform2fv(program, s.location, 1, s.values);
          break;
        case 3:
          glProgramUniform3fv(program, s.location, 1, s.values);
          break;
        default:
          glProgramUniform4fv(program, s.location, 1, s.values);
          break;
      }
    }
  }
}

void UniformReplay::programReplaced(int index) {
  record(index);
  // kSceneCount is past every scene, so any next prepareFor restores everything and replays from
  // scene 0.
  nextSceneToReplay_ = show::kSceneCount;  // forces the full replay below
}

void UniformReplay::prepareFor(player::ShowTime time) {
  const int scene = player::findScene(time.beats);
  if (scene < 0) return;
  // The warm-up frame's uniform sets need no replay: scene 0's first frame (or its replayed
  // last frame) sets the same uniforms in the same programs again, and the two generator
  // programs it alone uses never draw after loading.
  if (scene < nextSceneToReplay_) {
    restoreAll();
    nextSceneToReplay_ = 0;
  }
  for (; nextSceneToReplay_ < scene; ++nextSceneToReplay_) {
    const int n = player::lastGridFrameOfScene(nextSceneToReplay_);
    // A scene with no grid frame leaves nothing to replay.
    if (n < 0) continue;
    const player::ShowTime last = player::gridFrameTime(n);
    player::replayFrameUniforms(gpu_, last.seconds, last.beats);
  }
}

}  // namespace showtool
