// The platform seam's message and key handling, fed with synthetic SDL events.
#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/sdl/show_window.h"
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
// just outside it, give or take a millisecond for each of its two readings (SDL cuts the
// nanoseconds off toward zero, which rounds a reading up in part of each second and down in the
// rest) and a little for its reading the raw monotonic clock, which time adjustments do not
// slew. However long the machine keeps this thread waiting, that holds.
TEST(Platform, ClockCountsMillisecondsOfTheMonotonicClock) {
  using Steady = std::chrono::steady_clock;
  const auto milliseconds = [](Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  constexpr double kRounding = 2.1;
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

// player_fullscreen asks for a 1280 x 720 window first and the desktop's size after: a first
// request the display cannot meet is nobody's concern while the second works. Vulkan and OpenGL
// on one window is a request no driver meets.
TEST(Platform, OnlyTheLastWindowRequestsFailureIsTold) {
  rig::ensureContext();
  SDL_Window* const rigWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext const rigContext = SDL_GL_GetCurrentContext();
  const platform::WindowRequest unmet{0, 0, 8, 8, SDL_WINDOW_HIDDEN | SDL_WINDOW_VULKAN};
  const platform::WindowRequest met{0, 0, 8, 8, SDL_WINDOW_HIDDEN};
  struct Case {
    const char* name;
    std::initializer_list<platform::WindowRequest> requests;
    int chosen;  // -1: none
  };
  for (const Case& c : {Case{"unmet, then met", {unmet, met}, 1}, Case{"met", {met}, 0},
                        Case{"unmet twice", {unmet, unmet}, -1}}) {
    int chosen = -1;
    std::string why = "from before";
    const platform::ShowWindow shown = platform::createFirstShowWindow("", c.requests, chosen, why);
    if (c.chosen >= 0) {
      EXPECT_NE(shown.window, nullptr) << c.name;
      EXPECT_EQ(chosen, c.chosen) << c.name;
      EXPECT_EQ(why, "") << c.name;
    } else {
      EXPECT_EQ(shown.window, nullptr) << c.name;
      EXPECT_EQ(why.rfind("cannot create an OpenGL window: ", 0), 0u) << c.name << ": " << why;
    }
    if (shown.context) SDL_GL_DeleteContext(shown.context);
    if (shown.window) SDL_DestroyWindow(shown.window);
  }
  SDL_GL_MakeCurrent(rigWindow, rigContext);
}

}  // namespace
