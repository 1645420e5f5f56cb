// What `showtool preview` needs from SDL beyond the players' seam: a visible, resizable window
// with the players' kind of GL context, key presses with Shift, a title, close requests, the
// drawable size, and music that can be started anywhere, paused and asked for its position.
// Nothing above this layer includes SDL.
//
//   std::string why;
//   if (platform::preview::initVideo(why) != platform::preview::VideoStatus::kReady) fail(why);
//   platform::preview::openWindow(960, 540, why);             // context current
//   platform::preview::Event event;
//   while (platform::preview::waitEvent(event, 50)) { ... }
//   platform::preview::setTitle("S10 B120.00 85.71s 9.8 fps paused");
//   platform::preview::swapWindow();
//
//   if (platform::preview::openMusic("Vantorel.mp3", why) == platform::preview::MusicStatus::kReady) {
//     platform::preview::playMusicFrom(85.7);
//     double seconds = platform::preview::musicPosition();     // -1 once it is not playing
//   }
#pragma once

#include <string>

namespace platform::preview {

enum class VideoStatus { kReady, kNoDisplay };

// Starts SDL's video on a real display. kNoDisplay when SDL found none (it would fall back to
// its invisible offscreen driver); `why` then holds one line.
VideoStatus initVideo(std::string& why);

// The desktop's size in pixels, or 0 x 0 when SDL cannot tell.
void desktopSize(int& width, int& height);

// Opens the visible, resizable window of width x height, centred, with a current
// compatibility GL 4.2 context like the players' (double buffer, RGB 8/8/8, no alpha), and
// asks for swaps synchronised to the display. False with one line in `why` on failure.
bool openWindow(int width, int height, std::string& why);

// True when swaps wait for the display's refresh; otherwise the caller paces its frames.
bool swapsAreSynchronised();

void drawableSize(int& width, int& height);
void setTitle(const std::string& title);
void swapWindow();

enum class Key { kOther, kSpace, kLeft, kRight, kUp, kDown, kHome, kL, kEscape };

struct Event {
  enum class Type { kNone, kKey, kClose, kRepaint } type = Type::kNone;
  Key key = Key::kOther;
  bool shift = false;  // for kKey: either Shift held
};

// The next event, if any: a key press (auto-repeats included), a close request, or a window
// that needs its picture again (exposed, resized). Other events are dropped.
bool pollEvent(Event& event);

// As pollEvent, waiting up to `timeoutMilliseconds` for one.
bool waitEvent(Event& event, int timeoutMilliseconds);

enum class MusicStatus { kReady, kNoDevice, kUnreadable };

// Opens the default audio device at 44100 Hz and loads `fileName`. kNoDevice when no sound
// device opens; kUnreadable when the file cannot be decoded. `why` holds one line either way.
MusicStatus openMusic(const std::string& fileName, std::string& why);

// Plays the loaded music from `seconds` (restarting it if it had ended). False when it
// cannot play there, for example past its end.
bool playMusicFrom(double seconds);

void pauseMusic();

// Where the playing music is, in seconds; -1 when it is paused, has ended or none is loaded.
double musicPosition();

// Stops and frees the music and closes the audio device.
void closeMusic();

// Destroys the context and the window.
void closeWindow();

}  // namespace platform::preview
