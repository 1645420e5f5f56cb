// Program building and render-target creation on llvmpipe: names, sizes, formats, sampling
// state and attachments, on an ordinary small screen and on one so small that the deepest
// bloom levels have no pixels.
#include "player/gpu_resources.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "show/passes.h"
#include "show/program_table.h"
#include "show/render_targets.h"
#include "tests/support/gl_rig.h"

namespace {

// Binds the texture to GL_TEXTURE_2D and queries mip level 0, leaving that texture bound as a side
// effect.
GLint textureLevelParameter(GLuint texture, GLenum name) {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
  return value;
}

// Reads sampling state (filters, wrap modes) from the texture object rather than from a level,
// again leaving it bound.
GLint textureParameter(GLuint texture, GLenum name) {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

// Leaves the queried framebuffer bound, which is why the render-target test rebinds framebuffer 0
// at its end.
GLint attachmentParameter(GLuint framebuffer, int attachment, GLenum name) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  GLint value = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER,
                                        GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(attachment), name, &value);
  return value;
}

// The parameter is the screen's width and height, copied into GpuState before creation.
class RenderTargetCreation : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RenderTargetCreation, EveryTargetHasItsTexturesAttachedInOrder) {
  rig::ensureContext();
  // The result is discarded so that the check after createRenderTargets concerns only the calls
  // made from here on.
  rig::lastGlError();
  player::GpuState gpu;
  gpu.screenWidth = GetParam().first;
  gpu.screenHeight = GetParam().second;
  player::createRenderTargets(gpu);
  EXPECT_EQ(rig::lastGlError(), static_cast<GLenum>(GL_NO_ERROR));

  // Slot 0 holds the default framebuffer's name 0; slots 1 to 17 must be 17 distinct non-zero
  // names, and all 19 texture names must be distinct and non-zero.
  EXPECT_EQ(gpu.framebuffers[0], 0u);
  std::set<GLuint> framebuffers(gpu.framebuffers + 1, gpu.framebuffers + 18);
  EXPECT_EQ(framebuffers.size(), 17u);
  EXPECT_FALSE(framebuffers.count(0));
  std::set<GLuint> textures(gpu.textures, gpu.textures + 19);
  EXPECT_EQ(textures.size(), 19u);
  EXPECT_FALSE(textures.count(0));

  // Runs through gpu.textures in table order: each target's attachments take the next consecutive
  // entries, so target k's first texture follows every attachment of targets 0 to k-1.
  int texture = 0;
  for (int k = 0; k < show::kRenderTargetCount; ++k) {
    const show::RenderTargetDesc& desc = show::RenderTargetTable[k];
    const show::TargetSize size = show::renderTargetSize(k, gpu.screenWidth, gpu.screenHeight);
    // Static targets repeat at their edges; every other target clamps.
    const GLint wrap = desc.isStatic ? GL_REPEAT : GL_CLAMP;
    for (int a = 0; a < desc.attachmentCount; ++a, ++texture) {
      SCOPED_TRACE("target " + std::to_string(k) + " attachment " + std::to_string(a));
      const GLuint name = gpu.textures[texture];
      EXPECT_EQ(textureLevelParameter(name, GL_TEXTURE_WIDTH), size.width);
      EXPECT_EQ(textureLevelParameter(name, GL_TEXTURE_HEIGHT), size.height);
      // On the 7 x 3 and 1 x 1 screens the deep bloom levels are 0 pixels wide, so only their zero
      // size and sampling state are checked, not the internal format.
      if (size.width > 0 && size.height > 0) {
        EXPECT_EQ(textureLevelParameter(name, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F);
      }
      EXPECT_EQ(textureParameter(name, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
      EXPECT_EQ(textureParameter(name, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
      EXPECT_EQ(textureParameter(name, GL_TEXTURE_WRAP_S), wrap);
      EXPECT_EQ(textureParameter(name, GL_TEXTURE_WRAP_T), wrap);
      // Target k lives in framebuffer slot k + 1 because slot 0 is the default framebuffer.
      const GLuint framebuffer = gpu.framebuffers[k + 1];
      EXPECT_EQ(attachmentParameter(framebuffer, a, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_TEXTURE);
      EXPECT_EQ(
          static_cast<GLuint>(attachmentParameter(framebuffer, a, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)),
          name);
    }
    // The first colour slot past the last attachment must be empty, so a target carries no extra
    // attachment.
    EXPECT_EQ(attachmentParameter(gpu.framebuffers[k + 1], desc.attachmentCount,
                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
              GL_NONE)
        << "target " << k;
  }
  // The attachment counts over the whole table must add up to exactly the 19 textures created.
  EXPECT_EQ(texture, 19);
  EXPECT_EQ(rig::lastGlError(), static_cast<GLenum>(GL_NO_ERROR));
  // Restores the default framebuffer that attachmentParameter replaced.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// 130 x 70 gives every bloom level at least one pixel; 7 x 3 and 1 x 1 leave the deep levels empty.
INSTANTIATE_TEST_SUITE_P(Screens, RenderTargetCreation,
                         testing::Values(std::pair{130, 70}, std::pair{7, 3}, std::pair{1, 1}));

TEST(ProgramBuilding, EveryProgramGetsANameAndOnlyFailuresAreReported) {
  rig::ensureContext();
  player::GpuState gpu;
  for (int p = 0; p < show::kProgramCount; ++p) {
    testing::internal::CaptureStderr();
    player::buildProgram(gpu, p);
    const std::string report = testing::internal::GetCapturedStderr();
    // A program name exists even when compiling or linking failed.
    ASSERT_NE(gpu.programs[p], 0u) << "program " << p;
    GLint linked = GL_FALSE;
    glGetProgramiv(gpu.programs[p], GL_LINK_STATUS, &linked);
    // A linked program must be separable and print nothing; a failed one must print a report
    // naming it as "program p " that is longer than half the driver's info log.
    if (linked == GL_TRUE) {
      GLint separable = GL_FALSE;
      glGetProgramiv(gpu.programs[p], GL_PROGRAM_SEPARABLE, &separable);
      EXPECT_EQ(separable, GL_TRUE) << "program " << p;
      EXPECT_EQ(report, "") << "program " << p;
    } else {
      EXPECT_NE(report.find("program " + std::to_string(p) + " "), std::string::npos) << report;
      GLint logLength = 0;
      glGetProgramiv(gpu.programs[p], GL_INFO_LOG_LENGTH, &logLength);
      EXPECT_GT(report.size(), static_cast<size_t>(logLength) / 2)
          << "the driver's log is part of the report";
    }
  }
  // Clears whatever errors failed builds may have left, so later tests start from a clean error
  // state.
  rig::lastGlError();
}

// A graphics debugger shows each object by what it is in the show: the labels name the
// program, the render target and each texture with its target.
TEST(DebugLabels, NameEveryProgramTargetAndTexture) {
  rig::ensureContext();
  // Reads at most 63 characters plus the terminator and builds the string from the returned
  // length.
  const auto label = [](GLenum kind, GLuint name) {
    char text[64] = {};
    GLsizei length = 0;
    glGetObjectLabel(kind, name, sizeof text, &length, text);
    return std::string(text, static_cast<size_t>(length));
  };
  player::GpuState gpu;
  gpu.screenWidth = 130;
  gpu.screenHeight = 70;
  player::createRenderTargets(gpu);
  int texture = 0;
  for (int k = 0; k < show::kRenderTargetCount; ++k) {
    // Here the framebuffer is looked up through slotOfTarget rather than k + 1, so the labels are
    // tied to that mapping.
    EXPECT_EQ(label(GL_FRAMEBUFFER, gpu.framebuffers[show::slotOfTarget(k)]),
              "render target " + std::to_string(k));
    for (int a = 0; a < show::RenderTargetTable[k].attachmentCount; ++a, ++texture) {
      EXPECT_EQ(label(GL_TEXTURE, gpu.textures[texture]),
                "texture " + std::to_string(texture) + " (render target " + std::to_string(k) + ")");
    }
  }
  // Builds only the first, one middle and the last program.
  for (int p : {0, 17, show::kProgramCount - 1}) {
    player::buildProgram(gpu, p);
    EXPECT_EQ(label(GL_PROGRAM, gpu.programs[p]), "program " + std::to_string(p));
  }
  EXPECT_EQ(rig::lastGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
