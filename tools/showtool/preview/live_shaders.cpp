/*
 * Keeps a text for every shader fragment string, taken from the watched folder's file when it
 * reads and from the embedded string otherwise. It builds programs by linking a program's
 * fragments in table order. buildAll installs every program into the GPU state at start, and
 * reload rereads changed files and swaps in only the programs that now link. texts_ and fromFile_
 * carry the current sources between calls. failing_ remembers which programs last failed from the
 * files, so a later success can be announced.
 */
#include "tools/showtool/preview/live_shaders.h"

#include <epoxy/gl.h>
#include <sys/stat.h>

#include <cstdio>

#include "player/gpu_resources.h"
#include "player/program_builder.h"
#include "player/program_diagnostics.h"
#include "show/program_table.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/preview/shader_files.h"
#include "tools/showtool/preview/shader_log.h"
#include "tools/showtool/preview/source_file.h"

namespace showtool {
namespace {

// "PATH: PROBLEM; WHAT HAPPENS" on stderr. An empty file gets a line number too, so that an
// editor's error list can jump to it; the driver would only say that main is missing.
void reportUnreadable(const std::string& path, const std::string& problem, const char* consequence) {
  // readSourceFile reports its problem as a word; "empty" gets a compiler-style file:line:column
  // form.
  if (problem == "empty") {
    std::fprintf(stderr, "%s:1:1: error: the file is empty; %s\n", path.c_str(), consequence);
  } else {
    std::fprintf(stderr, "showtool: %s: %s; %s\n", path.c_str(), problem.c_str(), consequence);
  }
}

bool folderExists(const std::string& path) {
  struct stat info {};
  const std::size_t slash = path.rfind('/');
  // Tests the folder holding the file, or "." for a bare name, to tell a file removed alone from
  // one removed with its folder.
  return stat(slash == std::string::npos ? "." : path.substr(0, slash).c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode);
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
  // Names are joined with "; "; an empty list gives an empty string.
  for (int p : programs) text += (text.empty() ? "" : "; ") + programName(p);
  return text;
}

}  // namespace

LiveShaders::LiveShaders(std::string folder) : folder_(std::move(folder)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  int found = 0, expected = 0;
  for (int i = 0; i < show::kStringCount; ++i) {
    // Only strings with a file name are read or counted as expected.
    if (!show::FragmentFile[i]) continue;
    ++expected;
    const std::string problem = readSourceFile(displayPath(i), texts_[i]);
    // An empty problem means the file was read into texts_[i].
    fromFile_[i] = problem.empty();
    if (fromFile_[i]) {
      ++found;
    } else {
      texts_[i] = show::StringTable[i];
      // Missing files are not named one by one; the count at the end covers them.
      if (problem != "removed") reportUnreadable(displayPath(i), problem, "its built-in text is used");
    }
  }
  // Zero readable files means the folder is wrong, so construction fails rather than previewing
  // only embedded text.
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
  return folder_ + "/" + show::FragmentFile[stringIndex];
}

LiveShaders::Build LiveShaders::build(int index) const {
  const show::ProgramDesc& desc = show::ProgramTable[index];
  std::vector<const char*> sources;
  std::vector<std::string> paths, texts;
  for (int f = 0; f < desc.fragmentCount; ++f) {
    const int s = show::FragmentList[desc.firstFragment + f];
    sources.push_back(texts_[s].c_str());
    // Fragments still on embedded text are labelled "(built-in)" so log lines do not point at a
    // file that was not used.
    paths.push_back(fromFile_[s] ? displayPath(s) : std::string("(built-in) ") + show::FragmentFile[s]);
    texts.push_back(texts_[s]);
  }
  Build result;
  const GLuint program = player::buildFragmentProgram(sources);
  if (player::programLinked(program)) {
    result.program = program;
    return result;
  }
  const std::string log = player::programInfoLog(program);
  // On a failed link the program object is deleted, so a failed Build owns no GL name.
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
    // Marked failing so that a later reload that builds it reports it as building again.
    failing_[p] = true;
    // The embedded build fills the slot so the show can still render this program.
    player::buildProgram(gpu, p);
  }
  if (!failed.empty()) {
    std::fprintf(stderr, "showtool: %s from %s: %s; the built-in %s used\n",
                 failed.size() == 1 ? "this program does not build" : "these programs do not build",
                 folder_.c_str(), programList(failed).c_str(), failed.size() == 1 ? "one is" : "ones are");
  }
}

std::vector<int> LiveShaders::reload(player::GpuState& gpu, const std::vector<std::string>& changedPaths) {
  std::vector<int> changedStrings;
  for (const std::string& path : changedPaths) {
    const int s = stringOfShaderFile(path);
    // Paths that name no shader string are ignored.
    if (s < 0) continue;
    std::string text;
    const std::string problem = readSourceFile(displayPath(s), text);
    if (!problem.empty()) {
      // A file gone with its folder is the folder's news, which the watch gives once.
      if (problem != "removed" || folderExists(displayPath(s)))
        reportUnreadable(displayPath(s), problem, "the last good program stays");
      continue;
    }
    // Only a successful read replaces the text; an unreadable file leaves the last text, so
    // rebuilds keep using it.
    texts_[s] = std::move(text);
    fromFile_[s] = true;
    changedStrings.push_back(s);
  }
  std::vector<int> replaced, failed, again;
  std::vector<std::string> printed;
  for (int p = 0; p < show::kProgramCount; ++p) {
    bool affected = false;
    // A program is rebuilt if any changed string appears among its fragments; scanning in table
    // order keeps `replaced` ascending.
    for (int s : changedStrings) affected = affected || usesFragment(p, s);
    if (!affected) continue;
    const Build built = build(p);
    if (built.program == 0) {
      printOnce(built.log, printed);
      failed.push_back(p);
      failing_[p] = true;
      // A failed rebuild leaves gpu.programs[p] untouched, so the last good program keeps
      // rendering.
      continue;
    }
    if (failing_[p]) again.push_back(p);
    failing_[p] = false;
    // The new program exists before the old one is deleted, so the name differs and the
    // renderer looks its uniform locations up again.
    if (gpu.programs[p] != 0) glDeleteProgram(gpu.programs[p]);
    gpu.programs[p] = built.program;
    replaced.push_back(p);
  }
  if (!failed.empty()) {
    std::fprintf(stderr, "showtool: %s: %s; the last good %s in use\n",
                 failed.size() == 1 ? "this program does not build" : "these programs do not build",
                 programList(failed).c_str(), failed.size() == 1 ? "one stays" : "ones stay");
  }
  if (!again.empty()) {
    std::fprintf(stderr, "showtool: %s again: %s\n",
                 again.size() == 1 ? "this program builds" : "these programs build",
                 programList(again).c_str());
  }
  return replaced;
}

}  // namespace showtool
