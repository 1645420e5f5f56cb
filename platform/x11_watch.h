// The players' own connection to the show's X display, beside SDL's. The thread that watches
// during long driver work (sdl_input.cpp) may call none of SDL's functions that SDL documents
// as main-thread only, and reading events or leaving fullscreen are such; so on X11 it reads
// Escape and gives the display mode back through this connection of its own instead.
//
//   platform::x11::openWatchConnection(true);      // main thread, before the mode switch
//   platform::x11::watchKeysOf(window);            // once the show's window exists
//   if (platform::x11::escapePressed()) ...        // one thread at a time
//   platform::x11::giveModeBack();                 // then end the process
#pragma once

namespace platform::x11 {

// Opens the connection to the display named by DISPLAY (the one SDL's X11 driver opens) and,
// when the show may switch the display's mode, records the screen's RandR configuration, to be
// given back later (a show that switches nothing has nothing to give back, and its end waits for
// no round trip to the server). False when no connection opens; the functions below then do
// nothing and return false.
bool openWatchConnection(bool maySwitchMode);

// Asks for the key presses that reach the given X window, alongside SDL's own connection.
void watchKeysOf(unsigned long window);

// True when Escape is down now (the server's key map: a key held since before the window
// appeared counts) or was pressed in the window since the previous call.
bool escapePressed();

// Puts the screen's size and every CRTC's mode back as recorded, where they differ.
void giveModeBack();

}  // namespace platform::x11
