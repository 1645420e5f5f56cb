// The player's two phases: the loading sequence (loading bar, programs, targets, warm-up
// frame after a first draw of every pass, music) and the frame loop (messages, clock, render,
// present, Escape). Both end early when the runtime reports a request to end the show (Escape
// or a signal), which they read between loading frames and between presented frames.
//
//   float progress = 0;
//   if (std::optional<std::uint32_t> startTick = player::runLoadingSequence(runtime, progress)) {
//     player::ShowEnd end = player::runFrameLoop(runtime, *startTick);
//   }
#pragma once

#include <cstdint>
#include <optional>

#include "player/runtime.h"

namespace player {

inline constexpr float kLoadingStep = 0.033333335f;   // the float nearest 1/30
inline constexpr float kFadePerMillisecond = 0.004f;  // the bar fades in over 250 ms
// Opened from the working directory; showtool takes the same file as its default music.
inline constexpr const char* kSoundtrackFile = "Vantorel.mp3";

// Runs start-up from the loading-bar program to the start of the music and returns the show
// clock's origin. loadProgress advances by kLoadingStep 29 times. Returns nothing, leaving the
// rest undone (the music unstarted), when the show is asked to end: the request is read after
// every loading frame.
std::optional<std::uint32_t> runLoadingSequence(Runtime& runtime, float& loadProgress);

enum class ShowEnd { kTimelineOver, kStopped };

// Runs frames until the timeline is over or the show is asked to end (read after each
// presented frame).
ShowEnd runFrameLoop(Runtime& runtime, std::uint32_t startTick);

}  // namespace player
