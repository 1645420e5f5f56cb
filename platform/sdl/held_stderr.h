// Holds back what is written to standard error while something is tried, and passes it on only
// if the attempt succeeds. When it fails, the caller's own one line says what a viewer needs;
// the lines the libraries underneath print on the way (ALSA's and PipeWire's when no sound
// device exists, the mp3 decoder's on a file it cannot read) would only bury it.
//
//   const bool opened = platform::quietUnlessItWorks([] { return openSomething() == 0; });
//
// Standard error points into memory meanwhile, for every thread of the process.
#pragma once

namespace platform {

struct HeldStderr {
  int saved = -1;  // the real standard error, while held
  int held = -1;   // where it points meanwhile
};

HeldStderr holdStderr();
void releaseStderr(HeldStderr& hold, bool passOn);

template <class Attempt>
bool quietUnlessItWorks(Attempt&& attempt) {
  HeldStderr hold = holdStderr();
  const bool worked = attempt();
  releaseStderr(hold, worked);
  return worked;
}

}  // namespace platform
