// The render targets of the show: 17 framebuffers holding 19 float textures, numbered target
// by target and attachment by attachment. Every size derives from the screen size.
//
//   const show::RenderTargetDesc& t = show::RenderTargetTable[k];
//   show::TargetSize size = show::renderTargetSize(k, screenWidth, screenHeight);
//   int texture = show::firstTexture(k);  // its attachments are texture .. texture + count - 1
#pragma once

#include <cstdint>

namespace show {

struct RenderTargetDesc {
  std::int32_t attachmentCount;  // colour attachments, each its own texture
  std::int32_t fixedWidth;       // 0: the screen width (and the screen height too)
  std::int32_t fixedHeight;      // read only when fixedWidth is non-zero
  std::int32_t divisor;          // both sides are divided by it, truncating
  std::int32_t isStatic;         // rendered only in the warm-up frame; textures keep GL_REPEAT
  std::int32_t reserved;
};

inline constexpr int kRenderTargetCount = 17;
inline constexpr int kTextureCount = 19;
inline constexpr int kMaxAttachments = 8;
// The two static targets, each one texture drawn by its generator in the warm-up frame only.
inline constexpr int kLensDirtTarget = 0;  // the screen's size
inline constexpr int kNoiseTarget = 1;     // 1024 x 1024, tiling

extern const RenderTargetDesc RenderTargetTable[kRenderTargetCount];

struct TargetSize {
  int width;
  int height;
};

// The size of render target `target` on a screen of the given size. The height follows the
// fixed size only when a fixed width is given, so a fixed target is keyed on fixedWidth alone.
TargetSize renderTargetSize(int target, int screenWidth, int screenHeight);

// The number of the first texture of render target `target`.
int firstTexture(int target);

}  // namespace show
