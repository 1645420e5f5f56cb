// player_fullscreen as it is, but with the show clock moved on to 157.5 s (beat 220.5): the
// end-to-end tests see the show end by itself, at beat 222, within a frame or two.
#include "player/player_main.h"

int main() { player::runPlayer({.switchTo720p = true}, /*showStartMilliseconds=*/157500); }
