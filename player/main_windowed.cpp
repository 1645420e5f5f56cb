/*
 * Entry point that runs the player without switching the display to 720p.
 */
#include "player/player_main.h"

int main() { player::runPlayer({.switchTo720p = false}); }
