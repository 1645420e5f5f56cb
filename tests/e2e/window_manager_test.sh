#!/usr/bin/env bash
# player_windowed under window managers with panels, as on a user's desktop (Xvfb 640x360):
# xfwm4 with xfce4-panel, and icewm with its taskbar. The window must cover the whole screen,
# panels included, and the loading bar sit in its middle; Escape ends the show.
source "$(dirname "$0")/common.sh"
source "$SOURCE_DIR/tests/e2e/desktops.sh"
player="$BUILD_DIR/player/player_windowed"

# Waits for a screenshot of the whole screen that shows the loading bar alone; gives up once the
# loading is over (the music has started) or the player has gone.
screen_shows_loading_bar() {  # screen_shows_loading_bar DIR
  local shot="$1/shot.png"
  while kill -0 "$PLAYER_PID" 2>/dev/null && [ ! -e "$1/audio.raw" ]; do
    import -window root "$shot" 2>/dev/null && loading_bar_seen "$shot" 2>"$1/seen" && return 0
    sleep 0.2
  done
  echo "  last screenshot: $(cat "$1/seen")" >&2
  return 1
}

# The player's window, in absolute coordinates, is the root window. xwininfo's tree lines end in
# "WxH+X+Y  +ABSX+ABSY".
window_is_root() {
  local root window
  root=$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h "+0+0"}')
  window=$(xwininfo -root -tree | awk '/"player_windowed"/ {split($(NF - 1), g, "+"); print g[1] $NF; exit}')
  echo "$WM: window $window, root $root"
  [ "$window" = "$root" ]
}

for WM in xfwm4 icewm; do
  start_xvfb_desktop 640x360 $WM || { check "$WM starts" false; continue; }
  dir="$work/$WM" && mkdir -p "$dir"
  (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" exec "$player" 2>"$dir/stderr") &
  PLAYER_PID=$!
  check "$WM: the loading bar alone fills the screen" screen_shows_loading_bar "$dir"
  check "$WM: the window covers the root" window_is_root
  end_with_escape "$PLAYER_PID" 60
  check "$WM: Escape ends the show with status 0" test $? -eq 0
  stop_started
done
finish_checks
