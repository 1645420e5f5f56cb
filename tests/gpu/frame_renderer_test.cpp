// The frame renderer on llvmpipe, with test programs that declare every uniform a pass can
// set. The GL calls of a frame are recorded by swapping libepoxy's entry points, so a test
// sees which program received which uniform, in which order, and what was bound and drawn.
#include "player/frame_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "player/curves.h"
#include "player/gpu_resources.h"
#include "show/passes.h"
#include "show/program_table.h"
#include "show/render_targets.h"
#include "show/string_table.h"
#include "show/timeline.h"
#include "tests/support/gl_rig.h"

namespace {

// ---- Recording the GL calls of a frame -------------------------------------------------

struct Recorder {
  std::vector<std::string> events;
  GLuint currentProgram = 0;
  std::map<std::pair<GLuint, GLint>, std::string> uniformNames;  // (program, location) -> name
  // Texture bindings of units 0..7 seen by each draw, with the program that drew.
  std::vector<std::pair<GLuint, std::vector<GLint>>> drawBindings;
  bool quiet = false;  // set while a hook makes GL calls of its own
};
Recorder* recorder = nullptr;

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

std::string floats(const GLfloat* v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + number(v[i]);
  return s;
}

void recordUniform(GLint location, const std::string& value) {
  if (location == -1) return;  // ignored by GL: not part of what a frame does
  auto found = recorder->uniformNames.find({recorder->currentProgram, location});
  const std::string name =
      found == recorder->uniformNames.end() ? "?" + std::to_string(location) : found->second;
  recorder->events.push_back(name + "=" + value);
}

// Each hook records, then calls through libepoxy's pointer restored to what it was: the
// first call of an entry point goes through a stub that resolves it and rewrites the pointer,
// so the resolved function is kept and the hook put back afterwards.
#define GL_HOOK(Name, Params, Args, Record)     \
  decltype(epoxy_##Name) real_##Name = nullptr; \
  void GLAPIENTRY hook_##Name Params {          \
    if (!recorder->quiet) Record;               \
    epoxy_##Name = real_##Name;                 \
    epoxy_##Name Args;                          \
    real_##Name = epoxy_##Name;                 \
    epoxy_##Name = hook_##Name;                 \
  }

GL_HOOK(glPushDebugGroup, (GLenum s, GLuint i, GLsizei n, const GLchar* m), (s, i, n, m),
        recorder->events.push_back(std::string("group ") + m))
GL_HOOK(glPopDebugGroup, (), (), recorder->events.push_back("end group"))
GL_HOOK(glUseProgram, (GLuint p), (p), {
  recorder->currentProgram = p;
  recorder->events.push_back("program " + std::to_string(p));
})
GL_HOOK(glBindFramebuffer, (GLenum t, GLuint f), (t, f),
        recorder->events.push_back("framebuffer " + std::to_string(f)))
GL_HOOK(glDrawBuffers, (GLsizei n, const GLenum* b), (n, b), {
  std::string s = "drawBuffers";
  for (int i = 0; i < n; ++i) s += " " + std::to_string(b[i] - GL_COLOR_ATTACHMENT0);
  recorder->events.push_back(s);
})
GL_HOOK(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h),
        recorder->events.push_back("viewport " + std::to_string(x) + " " + std::to_string(y) + " " +
                                   std::to_string(w) + " " + std::to_string(h)))
GL_HOOK(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h),
        recorder->events.push_back("scissor " + std::to_string(x) + " " + std::to_string(y) + " " +
                                   std::to_string(w) + " " + std::to_string(h)))
GL_HOOK(glActiveTexture, (GLenum u), (u),
        recorder->events.push_back("unit " + std::to_string(u - GL_TEXTURE0)))
GL_HOOK(glBindTexture, (GLenum t, GLuint x), (t, x),
        recorder->events.push_back("texture " + std::to_string(x)))
GL_HOOK(glUniform1f, (GLint l, GLfloat a), (l, a), recordUniform(l, number(a)))
GL_HOOK(glUniform2f, (GLint l, GLfloat a, GLfloat b), (l, a, b),
        recordUniform(l, number(a) + "," + number(b)))
GL_HOOK(glUniform1i, (GLint l, GLint a), (l, a), recordUniform(l, "int " + std::to_string(a)))
GL_HOOK(glUniform1fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v), recordUniform(l, floats(v, 1 * n)))
GL_HOOK(glUniform2fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v), recordUniform(l, floats(v, 2 * n)))
GL_HOOK(glUniform3fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v), recordUniform(l, floats(v, 3 * n)))
GL_HOOK(glUniform4fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v), recordUniform(l, floats(v, 4 * n)))
GL_HOOK(glUniformMatrix4fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v),
        recordUniform(l, (t ? "transposed " : "") + floats(v, 16 * n)))
GL_HOOK(glRecti, (GLint a, GLint b, GLint c, GLint d), (a, b, c, d), {
  recorder->events.push_back("rect " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
                             " " + std::to_string(d));
  recorder->quiet = true;
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  std::vector<GLint> bindings;
  for (int i = 0; i < 8; ++i) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    bindings.push_back(bound);
  }
  glActiveTexture(static_cast<GLenum>(active));
  recorder->quiet = false;
  recorder->drawBindings.push_back({recorder->currentProgram, bindings});
})

#define INSTALL(Name)         \
  real_##Name = epoxy_##Name; \
  epoxy_##Name = hook_##Name
#define UNINSTALL(Name) epoxy_##Name = real_##Name

// Records every call made while it lives.
class Recording {
 public:
  explicit Recording(Recorder& r) {
    recorder = &r;
    INSTALL(glUseProgram);
    INSTALL(glBindFramebuffer);
    INSTALL(glDrawBuffers);
    INSTALL(glViewport);
    INSTALL(glScissor);
    INSTALL(glActiveTexture);
    INSTALL(glBindTexture);
    INSTALL(glUniform1f);
    INSTALL(glUniform2f);
    INSTALL(glUniform1i);
    INSTALL(glUniform1fv);
    INSTALL(glUniform2fv);
    INSTALL(glUniform3fv);
    INSTALL(glUniform4fv);
    INSTALL(glUniformMatrix4fv);
    INSTALL(glRecti);
    INSTALL(glPushDebugGroup);
    INSTALL(glPopDebugGroup);
  }
  ~Recording() {
    UNINSTALL(glUseProgram);
    UNINSTALL(glBindFramebuffer);
    UNINSTALL(glDrawBuffers);
    UNINSTALL(glViewport);
    UNINSTALL(glScissor);
    UNINSTALL(glActiveTexture);
    UNINSTALL(glBindTexture);
    UNINSTALL(glUniform1f);
    UNINSTALL(glUniform2f);
    UNINSTALL(glUniform1i);
    UNINSTALL(glUniform1fv);
    UNINSTALL(glUniform2fv);
    UNINSTALL(glUniform3fv);
    UNINSTALL(glUniform4fv);
    UNINSTALL(glUniformMatrix4fv);
    UNINSTALL(glRecti);
    UNINSTALL(glPushDebugGroup);
    UNINSTALL(glPopDebugGroup);
    recorder = nullptr;
  }
};

// ---- Test programs -------------------------------------------------------------------

// Declares every uniform a pass may set, and uses each so that none is optimised away. The
// source is the same for every program, so the driver's cache compiles it once; uTestId
// tells the programs apart in what they write.
const char* const kTestProgramSource =
    "#version 410\n"
    "uniform float uTestId;\n"
    "uniform vec2 uResolution;\n"
    "uniform float uSeconds;\n"
    "uniform float uBeats;\n"
    "uniform sampler2D uImages[8];\n"
    "uniform vec3 uOrigin;\n"
    "uniform vec3 uAngles;\n"
    "uniform float uFovBias;\n"
    "uniform vec3 uShake;\n"
    "uniform float uFishEye, uChromaticAberrationRadius, uWhite, uBlack, uSaturation, uLuminance;\n"
    "uniform float uGamma, uFlash, uTorusFloatY, uBuildingLights, uSharpDist, uSharpRange;\n"
    "uniform float uBlurFalloff, uMaxBlur, uEgg;\n"
    "uniform mat4 uV;\n"
    "uniform mat4 uFrustum;\n"
    "layout(location = 0) out vec4 o0;\n"
    "layout(location = 1) out vec4 o1;\n"
    "layout(location = 2) out vec4 o2;\n"
    "void main() {\n"
    "  vec2 uv = gl_FragCoord.xy / uResolution;\n"
    "  vec4 images = vec4(0.0);\n"
    "  for (int i = 0; i < 8; ++i) images.xy += vec2(textureSize(uImages[i], 0)) * uv;\n"
    "  float curves = dot(uOrigin + uAngles + uShake, vec3(1.0)) + uFovBias + uFishEye"
    " + uChromaticAberrationRadius + uWhite + uBlack + uSaturation + uLuminance + uGamma + uFlash"
    " + uTorusFloatY + uBuildingLights + uSharpDist + uSharpRange + uBlurFalloff + uMaxBlur + uEgg;\n"
    "  o0 = vec4(uTestId, uSeconds, uBeats, 1.0);\n"
    "  o1 = vec4(curves, uV[0][0] + uV[3][2], uFrustum[0][0], 1.0);\n"
    "  o2 = images;\n"
    "}\n";

std::vector<std::string> uniformNamesOfTestPrograms() {
  std::vector<std::string> names = {"uResolution", "uSeconds", "uBeats", "uV", "uFrustum"};
  for (int i = 0; i < 8; ++i) names.push_back("uImages[" + std::to_string(i) + "]");
  for (int s = 0; s < show::kStringCount; ++s) {
    if (show::isUniformName(s)) names.push_back(show::StringTable[s]);
  }
  return names;
}

// A GpuState with real render targets and one test program per program index.
player::GpuState makeGpu(int width, int height, Recorder* names = nullptr) {
  rig::ensureContext();
  player::GpuState gpu;
  gpu.screenWidth = width;
  gpu.screenHeight = height;
  player::createRenderTargets(gpu);
  for (int p = 0; p < show::kProgramCount; ++p) {
    rig::Program program = rig::buildProgram({kTestProgramSource});
    EXPECT_TRUE(program.linked) << program.log;
    glProgramUniform1f(program.name, glGetUniformLocation(program.name, "uTestId"), p / 32.0f);
    gpu.programs[p] = program.name;
    if (names) {
      for (const std::string& name : uniformNamesOfTestPrograms()) {
        const GLint location = glGetUniformLocation(program.name, name.c_str());
        EXPECT_NE(location, -1) << name;
        names->uniformNames[{program.name, location}] = name;
      }
    }
  }
  return gpu;
}

// The first component of a uniform as the program holds it.
float uniformOf(GLuint program, const char* name) {
  float value[16] = {-12345.0f};
  glGetUniformfv(program, glGetUniformLocation(program, name), value);
  return value[0];
}

// ---- What a frame is expected to do, built from the tables ----------------------------

enum class Kind { kWarmUp, kNormal, kUniformsOnly };

std::vector<std::string> expectedEvents(const player::GpuState& gpu, const player::FrameState& frame,
                                        float seconds, float beats, Kind kind) {
  std::vector<std::string> events;
  const int scene = player::findScene(beats);
  const int list = show::ScenePassList[scene];
  const bool drawing = kind != Kind::kUniformsOnly;
  for (int n = 0; n < show::PassLists[list]; ++n) {
    const int pass = show::PassLists[list + 1 + n];
    const show::PassDesc& desc = show::PassTable[pass];
    const int slot = desc.targetSlot;
    const bool isStatic = slot > 0 && show::RenderTargetTable[slot - 1].isStatic;
    if (kind == Kind::kWarmUp ? slot == 0 : isStatic) continue;
    int w = gpu.screenWidth, h = gpu.screenHeight;
    if (slot > 0) {
      const show::TargetSize size = show::renderTargetSize(slot - 1, gpu.screenWidth, gpu.screenHeight);
      w = size.width;
      h = size.height;
    }
    // A frame draws each pass in a debug group of its name (llvmpipe has GL_KHR_debug).
    if (drawing) events.push_back(std::string("group ") + show::PassName[pass]);
    // The uniforms first, in the program made current ...
    events.push_back("program " + std::to_string(gpu.programs[desc.programIndex]));
    const show::PassInputSet& inputs = show::PassInputs[pass];
    for (int i = 0; i < inputs.inputCount; ++i) {
      events.push_back("uImages[" + std::to_string(i) + "]=int " + std::to_string(i));
    }
    events.push_back("uResolution=" + number(w) + "," + number(h));
    events.push_back("uSeconds=" + number(seconds));
    events.push_back("uBeats=" + number(beats));
    const show::SceneCurves& curves = show::SceneCurveTable[scene];
    for (int i = 0; i < curves.curveCount; ++i) {
      const show::CurveDesc& curve = show::CurveTable[show::firstCurve(curves) + i];
      const int count = curve.componentCount >= 1 && curve.componentCount <= 3 ? curve.componentCount : 4;
      events.push_back(std::string(show::StringTable[curve.nameIndex]) + "=" +
                       floats(frame.uniformValues[i], count));
    }
    events.push_back("uV=" + floats(frame.uV, 16));
    events.push_back("uFrustum=" + floats(frame.uFrustum, 16));
    if (!drawing) continue;
    // ... then the target and the inputs bound, and the draw.
    events.push_back("framebuffer " + std::to_string(gpu.framebuffers[slot]));
    if (slot > 0) {
      // Only the attachments the show's program writes: one of three for the copy into the
      // G-buffer's first texture.
      std::string s = "drawBuffers";
      for (int a = 0; a < show::ProgramOutputCount[desc.programIndex]; ++a) s += " " + std::to_string(a);
      events.push_back(s);
    }
    events.push_back("viewport 0 0 " + std::to_string(w) + " " + std::to_string(h));
    for (int i = 0; i < inputs.inputCount; ++i) {
      events.push_back("unit " + std::to_string(i));
      events.push_back("texture " + std::to_string(gpu.textures[inputs.inputs[i].textureIndex]));
    }
    // Targets without a pixel are not drawn into (they would only raise a GL error).
    if (w > 0 && h > 0 && kind != Kind::kWarmUp) events.push_back("rect -1 -1 1 1");
    // The warm-up frame draws in bands of whole rows.
    const int rows = std::max(1, player::kBandPixels / std::max(w, 1));
    for (int y = 0; w > 0 && h > 0 && kind == Kind::kWarmUp && y < h; y += rows) {
      events.push_back("scissor 0 " + std::to_string(y) + " " + std::to_string(w) + " " +
                       std::to_string(rows));
      events.push_back("rect -1 -1 1 1");
    }
    events.push_back("end group");
  }
  return events;
}

void expectSameEvents(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  const size_t n = std::min(actual.size(), expected.size());
  for (size_t i = 0; i < n; ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "first difference at call " << i;
  }
  ASSERT_EQ(actual.size(), expected.size());
}

// ---- Tests ---------------------------------------------------------------------------

TEST(FrameRenderer, FramesMakeExactlyTheCallsOfThePassList) {
  Recorder names;
  player::GpuState gpu = makeGpu(32, 18, &names);
  struct Case {
    const char* what;
    float seconds;
    float beats;
    Kind kind;
  };
  const Case cases[] = {
      {"warm-up, city list", 0.0f, 0.0f, Kind::kWarmUp},
      {"normal frame, city scene 2", 13.0f, 18.2f, Kind::kNormal},
      {"normal frame, water scene 6", 40.0f, 56.0f, Kind::kNormal},
      {"normal frame, scene 10 with uEgg", 87.0f, 121.8f, Kind::kNormal},
      {"uniforms only, water scene 14", 120.0f, 168.0f, Kind::kUniformsOnly},
      {"uniforms only, city scene 11", 95.0f, 133.0f, Kind::kUniformsOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player::FrameState expectedFrame = gpu.frame;
    const int scene = player::findScene(c.beats);
    player::evaluateScene(expectedFrame, scene, player::sceneLocalTime(scene, c.beats), 32, 18);
    Recorder recorded;
    recorded.uniformNames = names.uniformNames;
    {
      Recording recording(recorded);
      const bool running = c.kind == Kind::kUniformsOnly
                               ? player::replayFrameUniforms(gpu, c.seconds, c.beats)
                               : player::renderFrame(gpu, c.seconds, c.beats,
                                                     c.kind == Kind::kWarmUp ? player::FrameMode::kWarmUp
                                                                             : player::FrameMode::kShow);
      EXPECT_TRUE(running);
    }
    expectSameEvents(recorded.events, expectedEvents(gpu, expectedFrame, c.seconds, c.beats, c.kind));
    EXPECT_EQ(std::memcmp(&gpu.frame, &expectedFrame, sizeof expectedFrame), 0);
  }
  EXPECT_EQ(rig::lastGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FrameRenderer, PastTheEndNothingIsTouched) {
  Recorder names;
  player::GpuState gpu = makeGpu(32, 18, &names);
  const player::FrameState before = gpu.frame;
  for (float beats : {222.0f, 300.0f, std::nanf("")}) {
    Recorder recorded;
    {
      Recording recording(recorded);
      EXPECT_FALSE(player::renderFrame(gpu, beats / 1.4f, beats, player::FrameMode::kShow));
      EXPECT_FALSE(player::renderFrame(gpu, beats / 1.4f, beats, player::FrameMode::kWarmUp));
      EXPECT_FALSE(player::replayFrameUniforms(gpu, beats / 1.4f, beats));
    }
    EXPECT_TRUE(recorded.events.empty()) << "beat " << beats << ": " << recorded.events.front();
  }
  EXPECT_EQ(std::memcmp(&gpu.frame, &before, sizeof before), 0);
}

// The generators (program 0 and 1, static targets) run only in the warm-up frame and the
// anti-aliasing pass (program 20, the screen) only in normal frames: seen in the uniforms
// each program holds and in the pixels each one wrote.
TEST(FrameRenderer, WarmUpFillsStaticTargetsAndNormalFramesTheScreen) {
  player::GpuState gpu = makeGpu(32, 18);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  ASSERT_TRUE(player::renderFrame(gpu, 0.0f, 0.0f, player::FrameMode::kWarmUp));
  for (int p : {0, 1, 2, 19}) EXPECT_EQ(uniformOf(gpu.programs[p], "uResolution"), p == 1 ? 1024.0f : 32.0f);
  EXPECT_EQ(uniformOf(gpu.programs[20], "uResolution"), 0.0f) << "the screen pass ran in the warm-up frame";
  float screen[4] = {};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadPixels(5, 5, 1, 1, GL_RGBA, GL_FLOAT, screen);
  EXPECT_NEAR(screen[0], 0.25f, 0.01f) << "the warm-up frame drew to the screen";
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 32) << "the last warm-up pass leaves a full-screen viewport";
  EXPECT_EQ(viewport[3], 18);

  // What the generators wrote, then overwritten with a marker to see whether they run again.
  std::vector<float> noise(1024 * 1024 * 4);
  glBindTexture(GL_TEXTURE_2D, gpu.textures[1]);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, noise.data());
  EXPECT_EQ(noise[0], 1.0f / 32.0f) << "program 1 wrote the noise texture";
  glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffers[1]);
  glClearColor(-7.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  const float seconds = 3.0f, beats = 4.2f;
  ASSERT_TRUE(player::renderFrame(gpu, seconds, beats, player::FrameMode::kShow));
  EXPECT_EQ(uniformOf(gpu.programs[0], "uSeconds"), 0.0f) << "the lens dirt was regenerated";
  EXPECT_EQ(uniformOf(gpu.programs[1], "uBeats"), 0.0f) << "the noise was regenerated";
  EXPECT_EQ(uniformOf(gpu.programs[20], "uSeconds"), seconds);
  EXPECT_EQ(uniformOf(gpu.programs[20], "uBeats"), beats);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadPixels(5, 5, 1, 1, GL_RGBA, GL_FLOAT, screen);
  EXPECT_NEAR(screen[0], 20.0f / 32.0f, 0.01f) << "program 20 drew the screen";
  float dirt[4] = {};
  glBindTexture(GL_TEXTURE_2D, gpu.textures[0]);
  std::vector<float> dirtTexels(32 * 18 * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, dirtTexels.data());
  std::copy(dirtTexels.begin(), dirtTexels.begin() + 4, dirt);
  EXPECT_EQ(dirt[0], -7.0f) << "a normal frame rendered into a static target";
  EXPECT_EQ(rig::lastGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Only scene 10 animates uEgg; the water programs keep its last value through the water
// scenes after it, and a city scene's uTorusFloatY stays in the city programs likewise.
TEST(FrameRenderer, UniformsTheSceneDoesNotAnimateKeepTheirLastValue) {
  player::GpuState gpu = makeGpu(32, 18);
  const GLuint waterGbuffer = gpu.programs[21];
  EXPECT_EQ(uniformOf(waterGbuffer, "uEgg"), 0.0f);
  ASSERT_TRUE(player::renderFrame(gpu, 90.0f, 126.0f, player::FrameMode::kShow));  // scene 10, late
  int eggSlot = -1;
  const show::SceneCurves& curves = show::SceneCurveTable[10];
  for (int i = 0; i < curves.curveCount; ++i) {
    if (show::CurveTable[show::firstCurve(curves) + i].nameIndex == show::kUniformEgg) eggSlot = i;
  }
  ASSERT_GE(eggSlot, 0);
  const float egg = gpu.frame.uniformValues[eggSlot][0];
  ASSERT_NE(egg, 0.0f) << "pick a time where the egg differs from the GLSL initial value";
  EXPECT_EQ(uniformOf(waterGbuffer, "uEgg"), egg);
  EXPECT_EQ(uniformOf(gpu.programs[20], "uEgg"), egg) << "every curve is set on every pass";

  ASSERT_TRUE(player::renderFrame(gpu, 105.0f, 147.0f, player::FrameMode::kShow));  // scene 13
  EXPECT_EQ(uniformOf(waterGbuffer, "uEgg"), egg);
  EXPECT_EQ(uniformOf(waterGbuffer, "uBeats"), 147.0f);
  EXPECT_EQ(uniformOf(gpu.programs[2], "uBeats"), 0.0f) << "a city program ran in a water scene";
}

// Passes 0 and 1 read nothing: the units keep whatever was bound before, here sentinels;
// a later pass with inputs binds exactly its own textures to the first units.
TEST(FrameRenderer, PassesWithoutInputsLeaveTheTextureUnitsAlone) {
  player::GpuState gpu = makeGpu(32, 18);
  std::vector<GLint> sentinels;
  for (int i = 0; i < 8; ++i)
    sentinels.push_back(static_cast<GLint>(rig::makeTexture(1, 1, {float(i), 0, 0, 1})));
  for (int i = 0; i < 8; ++i) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(sentinels[i]));
  }
  glActiveTexture(GL_TEXTURE0);
  Recorder recorded;
  {
    Recording recording(recorded);
    ASSERT_TRUE(player::renderFrame(gpu, 0.0f, 0.0f, player::FrameMode::kWarmUp));
  }
  // The generators draw first (the noise in several bands), each with the units untouched.
  size_t d = 0;
  for (GLuint generator : {gpu.programs[0], gpu.programs[1]}) {
    ASSERT_LT(d, recorded.drawBindings.size());
    EXPECT_EQ(recorded.drawBindings[d].first, generator);
    for (; d < recorded.drawBindings.size() && recorded.drawBindings[d].first == generator; ++d) {
      EXPECT_EQ(recorded.drawBindings[d].second, sentinels);
    }
  }
  // Pass 2 binds the dirt to units 0-2 and the noise to unit 3; the rest stay.
  std::vector<GLint> pass2 = sentinels;
  for (int i = 0; i < 3; ++i) pass2[i] = static_cast<GLint>(gpu.textures[0]);
  pass2[3] = static_cast<GLint>(gpu.textures[1]);
  ASSERT_LT(d, recorded.drawBindings.size());
  EXPECT_EQ(recorded.drawBindings[d].first, gpu.programs[2]);
  EXPECT_EQ(recorded.drawBindings[d].second, pass2);
}

// Screens so small that the deeper bloom levels have no pixel still render without a fault
// or a GL error, in both kinds of frame and in every scene's pass list.
TEST(FrameRenderer, TinyScreensRenderWithoutErrors) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}}) {
    player::GpuState gpu = makeGpu(w, h);
    rig::lastGlError();
    EXPECT_TRUE(player::renderFrame(gpu, 0.0f, 0.0f, player::FrameMode::kWarmUp));
    EXPECT_EQ(rig::lastGlError(), static_cast<GLenum>(GL_NO_ERROR)) << w << "x" << h << " warm-up";
    for (float beats : {1.0f, 50.0f, 120.0f, 221.9f}) {
      EXPECT_TRUE(player::renderFrame(gpu, beats / 1.4f, beats, player::FrameMode::kShow));
      EXPECT_EQ(rig::lastGlError(), static_cast<GLenum>(GL_NO_ERROR)) << w << "x" << h << " beat " << beats;
    }
    for (float value : gpu.frame.uFrustum) EXPECT_TRUE(std::isfinite(value));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    float screen[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, screen);
    EXPECT_NEAR(screen[0], 20.0f / 32.0f, 0.01f) << "the screen pass drew";
  }
}

// With the show's own programs, a uniform whose curve has another component count than its
// declaration, or a pass that binds something the program cannot use, shows as a GL error.
TEST(FrameRenderer, TheShowsProgramsRenderEverySceneWithoutErrors) {
  rig::ensureContext();
  player::GpuState gpu;
  gpu.screenWidth = 32;
  gpu.screenHeight = 18;
  for (int p = 0; p < show::kProgramCount; ++p) {
    player::buildProgram(gpu, p);
    GLint linked = GL_FALSE;
    glGetProgramiv(gpu.programs[p], GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE) << "program " << p;
  }
  player::createRenderTargets(gpu);
  rig::lastGlError();
  ASSERT_TRUE(player::renderFrame(gpu, 0.0f, 0.0f, player::FrameMode::kWarmUp));
  EXPECT_EQ(rig::lastGlError(), static_cast<GLenum>(GL_NO_ERROR)) << "warm-up";
  for (int m = 0; m < show::kSceneCount; ++m) {
    const float beats = (show::SceneTable[m].startBeat + show::SceneTable[m].endBeat) * 0.5f;
    ASSERT_TRUE(player::renderFrame(gpu, beats / 1.4f, beats, player::FrameMode::kShow));
    EXPECT_EQ(rig::lastGlError(), static_cast<GLenum>(GL_NO_ERROR)) << "scene " << m;
  }
}

}  // namespace
