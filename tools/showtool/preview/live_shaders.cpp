#include "tools/showtool/preview/live_shaders.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "player/gpu_resources.h"
#include "show/program_table.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/preview/shader_files.h"
#include "tools/showtool/preview/shader_log.h"

namespace showtool {
namespace {

bool readWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return false;
  text = content.str();
  return true;
}

bool usesFragment(int program, int stringIndex) {
  const show::ProgramDesc& desc = show::ProgramTable[program];
  for (int f = 0; f < desc.fragmentCount; ++f) {
    if (show::FragmentList[desc.firstFragment + f] == stringIndex) return true;
  }
  return false;
}

// Prints each distinct message once: an error in a shared fragment fails many programs alike.
void printOnce(const std::vector<std::string>& lines, std::vector<std::string>& printed) {
  for (const std::string& line : lines) {
    bool seen = false;
    for (const std::string& p : printed) seen = seen || p == line;
    if (seen) continue;
    std::fprintf(stderr, "%s\n", line.c_str());
    printed.push_back(line);
  }
}

std::string programList(const std::vector<int>& programs) {
  std::string text;
  for (int p : programs) text += (text.empty() ? "" : " ") + std::to_string(p);
  return text;
}

}  // namespace

LiveShaders::LiveShaders(std::string folder) : folder_(std::move(folder)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  int found = 0, expected = 0;
  for (int i = 0; i < show::kStringCount; ++i) {
    if (!ShaderFileOfString[i]) continue;
    ++expected;
    fromFile_[i] = readWholeFile(displayPath(i), texts_[i]);
    if (fromFile_[i]) {
      ++found;
    } else {
      texts_[i] = show::StringTable[i];
    }
  }
  if (found == 0) {
    throw ToolError("--watch " + folder_ + ": holds none of the show's shader files (such as " + folder_ +
                    "/lib/common.glsl)");
  }
  if (found < expected) {
    std::fprintf(stderr,
                 "showtool: %d of the show's %d shader files are not under %s; their built-in text is used\n",
                 expected - found, expected, folder_.c_str());
  }
}

std::string LiveShaders::displayPath(int stringIndex) const {
  return folder_ + "/" + ShaderFileOfString[stringIndex];
}

LiveShaders::Build LiveShaders::build(int index) const {
  const show::ProgramDesc& desc = show::ProgramTable[index];
  std::vector<const char*> sources;
  std::vector<std::string> paths, texts;
  for (int f = 0; f < desc.fragmentCount; ++f) {
    const int s = show::FragmentList[desc.firstFragment + f];
    sources.push_back(texts_[s].c_str());
    paths.push_back(fromFile_[s] ? displayPath(s) : std::string("(built-in) ") + ShaderFileOfString[s]);
    texts.push_back(texts_[s]);
  }
  Build result;
  const GLuint program =
      glCreateShaderProgramv(GL_FRAGMENT_SHADER, static_cast<GLsizei>(sources.size()), sources.data());
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == GL_TRUE) {
    result.program = program;
    return result;
  }
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  glDeleteProgram(program);
  result.log = locateLog(log, fragmentLines(paths, texts));
  return result;
}

void LiveShaders::buildAll(player::GpuState& gpu) {
  std::vector<std::string> printed;
  std::vector<int> failed;
  for (int p = 0; p < show::kProgramCount; ++p) {
    const Build built = build(p);
    if (built.program != 0) {
      gpu.programs[p] = built.program;
      continue;
    }
    printOnce(built.log, printed);
    failed.push_back(p);
    player::buildProgram(gpu, p);
  }
  if (!failed.empty()) {
    std::fprintf(stderr, "showtool: program(s) %s do not build from %s; the built-in ones are used\n",
                 programList(failed).c_str(), folder_.c_str());
  }
}

std::vector<int> LiveShaders::reload(player::GpuState& gpu, const std::vector<std::string>& changedPaths) {
  std::vector<int> changedStrings;
  for (const std::string& path : changedPaths) {
    const int s = stringOfShaderFile(path);
    if (s < 0) continue;
    std::string text;
    if (!readWholeFile(displayPath(s), text)) continue;  // mid-replace: the next event brings it
    texts_[s] = std::move(text);
    fromFile_[s] = true;
    changedStrings.push_back(s);
  }
  std::vector<int> replaced, failed;
  std::vector<std::string> printed;
  for (int p = 0; p < show::kProgramCount; ++p) {
    bool affected = false;
    for (int s : changedStrings) affected = affected || usesFragment(p, s);
    if (!affected) continue;
    const Build built = build(p);
    if (built.program == 0) {
      printOnce(built.log, printed);
      failed.push_back(p);
      continue;
    }
    // The new program exists before the old one is deleted, so the name differs and the
    // renderer looks its uniform locations up again.
    if (gpu.programs[p] != 0) glDeleteProgram(gpu.programs[p]);
    gpu.programs[p] = built.program;
    replaced.push_back(p);
  }
  if (!failed.empty()) {
    std::fprintf(stderr, "showtool: program(s) %s do not build; the last good ones stay in use\n",
                 programList(failed).c_str());
  }
  return replaced;
}

}  // namespace showtool
