// The platform seam's message and key handling, fed with synthetic SDL events.
#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "tests/support/gl_rig.h"

namespace {

void push(Uint32 type, SDL_Keycode key = SDLK_UNKNOWN) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

TEST(Platform, QuitMessageIsDroppedAndTheShowGoesOn) {
  rig::ensureContext();
  push(SDL_QUIT);
  platform::drainMessages();  // returns: nothing ends the process
  EXPECT_FALSE(platform::escapePressed());
}

TEST(Platform, EscapeTapBetweenPollsCountsOnce) {
  rig::ensureContext();
  platform::escapePressed();  // clear anything earlier
  push(SDL_KEYDOWN, SDLK_ESCAPE);
  push(SDL_KEYUP, SDLK_ESCAPE);
  EXPECT_TRUE(platform::escapePressed());
  platform::drainMessages();
  EXPECT_FALSE(platform::escapePressed());
}

TEST(Platform, EscapeDrainedWithOtherMessagesStillCounts) {
  rig::ensureContext();
  platform::escapePressed();
  push(SDL_KEYDOWN, SDLK_a);
  push(SDL_KEYDOWN, SDLK_ESCAPE);
  push(SDL_KEYUP, SDLK_ESCAPE);
  platform::drainMessages();
  EXPECT_TRUE(platform::escapePressed());
  EXPECT_FALSE(platform::escapePressed());
}

TEST(Platform, OtherKeysDoNotCount) {
  rig::ensureContext();
  platform::escapePressed();
  push(SDL_KEYDOWN, SDLK_SPACE);
  EXPECT_FALSE(platform::escapePressed());
}

TEST(Platform, ClockIsMonotonicMilliseconds) {
  rig::ensureContext();
  const std::uint32_t a = platform::ticks();
  SDL_Delay(20);
  const std::uint32_t elapsed = platform::ticks() - a;
  EXPECT_GE(elapsed, 20u);
  EXPECT_LT(elapsed, 5000u);
}

}  // namespace
