// The platform seam's message and key handling, fed with synthetic SDL events.
#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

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

// The clock's contract, held against the monotonic clock rather than against the wall: any
// stretch it measures lies within the stretches the monotonic clock measures just inside and
// just outside it, give or take the millisecond each whole-millisecond reading rounds off (and a
// tenth for SDL's reading the raw monotonic clock, which time adjustments do not slew).
// However long the machine keeps this thread waiting, that holds.
TEST(Platform, ClockCountsMillisecondsOfTheMonotonicClock) {
  using Steady = std::chrono::steady_clock;
  const auto milliseconds = [](Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  constexpr double kRounding = 1.1;
  rig::ensureContext();
  for (int stretch = 0; stretch < 20; ++stretch) {
    const Steady::time_point outerStart = Steady::now();
    const std::uint32_t start = platform::ticks();
    const Steady::time_point innerStart = Steady::now();
    // Each stretch a few milliseconds longer, waited for by the monotonic clock itself.
    while (Steady::now() - innerStart < std::chrono::milliseconds(stretch)) std::this_thread::yield();
    const Steady::time_point innerEnd = Steady::now();
    const std::uint32_t end = platform::ticks();
    const Steady::time_point outerEnd = Steady::now();
    const std::uint32_t counted = end - start;  // differences as unsigned: the count wraps at 2^32
    EXPECT_GE(counted + kRounding, milliseconds(innerEnd - innerStart)) << "stretch " << stretch;
    EXPECT_LE(counted - kRounding, milliseconds(outerEnd - outerStart)) << "stretch " << stretch;
  }
}

}  // namespace
