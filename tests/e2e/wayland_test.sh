#!/usr/bin/env bash
# The players under weston, the way most Linux desktops now run them. Through Xwayland (what SDL
# picks whenever DISPLAY is set): player_windowed on a 640x360 output covers it, weston's panel
# included, with the loading bar centred; player_fullscreen on a 1920x1080 output draws at the
# output's size although Xwayland only pretends to switch to 1280x720. Natively on Wayland
# (weston's X11 backend inside Xvfb, which gives clients a seat): player_windowed covers the
# output with the loading bar centred, and the compositor's end ends the player. Escape ends each.
# Natively, Escape and SIGTERM during a cold loading (Mesa's shader cache off: long driver steps,
# over which the watch thread reads the stop signals alone) end the player cleanly before the
# music starts, and SIGTERM ends a process held inside a driver step that never returns.
source "$(dirname "$0")/common.sh"
source "$SOURCE_DIR/tests/e2e/desktops.sh"

start_player() {  # start_player PROGRAM NAME [ENV...]
  local program=$1 dir="$work/$2"
  shift 2
  mkdir -p "$dir"
  (cd "$dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" "$@" "$program" 2>"$dir/stderr") &
  PLAYER_PID=$!
  PLAYER_DIR=$dir
}

# Waits for a picture of the whole output that shows the loading bar alone, taken by the given
# command into shot.png; gives up once loading is over (the music has started) or the player has
# gone.
loading_bar_shown() {  # loading_bar_shown SHOOT-COMMAND
  local shot="$PLAYER_DIR/shot.png"
  while kill -0 "$PLAYER_PID" 2>/dev/null && [ ! -e "$PLAYER_DIR/audio.raw" ]; do
    rm -f "$shot"
    "$1" "$shot" && loading_bar_seen "$shot" 2>"$PLAYER_DIR/seen" && return 0
    sleep 0.2
  done
  echo "  last picture: $(cat "$PLAYER_DIR/seen" 2>/dev/null)" >&2
  return 1
}
# weston's own picture of its output (it names the file itself).
weston_shot() {
  (cd "$PLAYER_DIR" && rm -f wayland-screenshot*.png && weston-screenshooter >/dev/null 2>&1 &&
    mv wayland-screenshot*.png "$1")
}
x_root_shot() { import -window root "$1" 2>/dev/null; }

window_geometry() {  # the player's X window as "WxH+ABSX+ABSY"
  xwininfo -root -tree | awk -v name="\"$1\"" '$0 ~ name {split($(NF - 1), g, "+"); print g[1] $NF; exit}'
}

wait_for_player_exit() {  # its exit status, or 137 when it had to be killed after 60 s
  for _ in $(seq 600); do kill -0 $PLAYER_PID 2>/dev/null || break; sleep 0.1; done
  kill -0 $PLAYER_PID 2>/dev/null && kill -KILL $PLAYER_PID
  wait $PLAYER_PID
}
escape_ends() { end_with_escape "$PLAYER_PID" 60; }

# Through Xwayland.
for run in "player_windowed 640 360" "player_fullscreen 1920 1080"; do
  read -r name width height <<<"$run"
  start_weston "$width" "$height" || { check "weston starts (${width}x$height)" false; continue; }
  start_player "$BUILD_DIR/player/$name" "xwayland-$name"
  check "Xwayland, $name: the loading bar alone fills the ${width}x$height output" loading_bar_shown weston_shot
  geometry=$(window_geometry "$name")
  echo "Xwayland, $name: window $geometry on a ${width}x$height output"
  check "Xwayland, $name: the window covers the output" test "$geometry" = "${width}x$height+0+0"
  escape_ends
  check "Xwayland, $name: Escape ends the show with status 0" test $? -eq 0
  stop_started
  unset DISPLAY WAYLAND_DISPLAY
done

# Natively on Wayland.
if start_xvfb 640x360 && start_weston_on_x 640 360; then
  start_player "$BUILD_DIR/player/player_windowed" native SDL_VIDEODRIVER=wayland
  check "Wayland: the loading bar alone fills the output" loading_bar_shown x_root_shot
  escape_ends
  check "Wayland: Escape ends the show with status 0" test $? -eq 0
  # During a cold loading. SDL's Wayland driver prints libdecor's complaints when no decoration
  # plugin is installed; nothing else may be said.
  for end in Escape TERM; do
    start_player "$BUILD_DIR/player/player_windowed" "native-loading-$end" SDL_VIDEODRIVER=wayland \
      MESA_SHADER_CACHE_DISABLE=true
    sleep 3
    if [ $end = Escape ]; then xdotool key --clearmodifiers Escape; else kill -TERM $PLAYER_PID; fi
    wait_for_player_exit
    status=$?
    expected=$([ $end = Escape ] && echo 0 || echo 143)
    check "Wayland: $end during a cold loading ends the player with status $expected" test $status -eq "$expected"
    check "Wayland: $end during a cold loading: the music never started" test ! -e "$PLAYER_DIR/audio.raw"
    check "Wayland: $end during a cold loading: no message" \
      bash -c "! grep -v -e '^Couldn.t open plugin directory' -e '^No plugins found' '$PLAYER_DIR/stderr'"
  done
  start_player "$BUILD_DIR/tests/stuck_in_driver_work" native-stuck SDL_VIDEODRIVER=wayland
  sleep 2
  kill -TERM $PLAYER_PID
  wait_for_player_exit
  check "Wayland: SIGTERM ends a process held inside a driver step with status 143" test $? -eq 143
  # The compositor going away ends the player with a failure, not a show played to no one.
  start_player "$BUILD_DIR/player/player_windowed" native-lost SDL_VIDEODRIVER=wayland
  check "Wayland: the loading bar shows again" loading_bar_shown x_root_shot
  kill "${STARTED_PIDS[-1]}"  # weston
  wait_for_player_exit
  check "Wayland: losing the compositor ends the player with status 1" test $? -eq 1
  check "Wayland: and says so" grep -q "^lost the display" "$PLAYER_DIR/stderr"
else
  check "weston on X starts" false
fi

finish_checks
