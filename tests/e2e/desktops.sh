# shellcheck shell=bash
# Sourced by end-to-end tests that run the players on real desktops: private X servers, window
# managers with their panels, weston with Xwayland, and what a user sees of them. Every process
# started here is registered and stopped by its process id (with its descendants, such as the
# services dbus starts or weston's Xwayland) by stop_started, or when the test's shell exits.
#   source "$SOURCE_DIR/tests/e2e/desktops.sh"
#   start_xorg_dummy                 # Xorg with the dummy driver, modes 1920x1080, 1280x720, 640x360
#   start_xvfb_desktop 640x360 xfwm4 # Xvfb with xfwm4 + xfce4-panel (or icewm)
#   start_weston 640 360             # headless weston with Xwayland: WAYLAND_DISPLAY and DISPLAY
#   start_weston_on_x 640 360        # weston's X11 backend inside the current DISPLAY (has a seat)
#   loading_bar_seen shot.png        # the whole picture is the loading bar, centred
# The caller sources common.sh first.
STARTED_PIDS=()
started() { STARTED_PIDS+=("$@"); }
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

descendants() {  # descendants PID: every process below PID, deepest first
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    descendants "$child"
    echo "$child"
  done
}

stop_started() {  # stops every registered process, newest first, and forgets them
  local i pid below all=()
  for ((i = ${#STARTED_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${STARTED_PIDS[i]}
    mapfile -t below < <(descendants "$pid")
    all+=("${below[@]}" "$pid")
  done
  STARTED_PIDS=()
  [ ${#all[@]} -gt 0 ] || return 0
  kill "${all[@]}" 2>/dev/null
  for pid in "${all[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
  done
  return 0
}
on_exit stop_started

free_display() {  # free_display FIRST LAST: a display number with no server, socket or lock
  local n
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return 0; }
  done
  return 1
}

wait_for_x() {  # wait_for_x: until the server at $DISPLAY answers
  for _ in $(seq 150); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "X server $DISPLAY did not start" >&2
  return 1
}

# Xorg with the dummy video driver: a real RandR mode switch, as on a desktop with a monitor.
start_xorg_dummy() {
  local n
  # shellcheck disable=SC2154  # $work is common.sh's, which the caller sources first
  cat >"$work/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "DontVTSwitch" "true"
  Option "AutoAddDevices" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5-1000
  VertRefresh 5-200
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1280x720" 74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync
  Modeline "640x360" 18.00 640 664 720 800 360 361 364 375 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080" "1280x720" "640x360"
    Virtual 1920 1080
  EndSubSection
EndSection
CONF
  # Another test may take the same free number at once: then this server exits (the display is
  # locked) and another number is tried.
  for _ in $(seq 10); do
    n=$(free_display $((170 + RANDOM % 30)) 199 || free_display 170 199) || return 1
    setsid Xorg ":$n" -config "$work/xorg.conf" -logfile "$work/xorg.log" -noreset -nolisten tcp \
      -novtswitch -sharevts >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 150); do
      kill -0 $pid 2>/dev/null || break
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && kill -0 $pid 2>/dev/null; then
        started $pid
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
  done
  echo "Xorg did not start" >&2
  return 1
}

# Xvfb with a window manager and its panel, each with a private home so that nothing of the
# user's settings is read or written.
start_xvfb_desktop() {  # start_xvfb_desktop SIZE xfwm4|icewm
  start_xvfb "$1" || return 1
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
  mkdir -p "$HOME"
  case $2 in
    xfwm4)
      eval "$(dbus-launch --sh-syntax)"
      started "$DBUS_SESSION_BUS_PID"
      xfwm4 >/dev/null 2>&1 &
      started $!
      xfce4-panel >/dev/null 2>&1 &
      started $!
      wait_for_window '"xfce4-panel"'
      ;;
    icewm)
      icewm >/dev/null 2>&1 &
      started $!
      wait_for_window '"TaskBar"'
      ;;
  esac
}

wait_for_window() {  # wait_for_window PATTERN: until a window matching it is mapped
  for _ in $(seq 300); do
    xwininfo -root -tree 2>/dev/null | grep -q -- "$1" && sleep 1 && return 0
    sleep 0.1
  done
  echo "no window matching $1 appeared" >&2
  return 1
}

# Headless weston with Xwayland; its desktop shell draws a panel at the top.
start_weston() {  # start_weston WIDTH HEIGHT
  export XDG_RUNTIME_DIR="$work/xdg-weston-$1x$2"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  weston --backend=headless-backend.so --use-pixman --width="$1" --height="$2" --xwayland --debug \
    --idle-time=0 --socket=weston --log="$XDG_RUNTIME_DIR/log" >/dev/null 2>&1 &
  started $!
  export WAYLAND_DISPLAY=weston
  for _ in $(seq 150); do
    DISPLAY=$(grep -o 'xserver listening on display :[0-9]*' "$XDG_RUNTIME_DIR/log" 2>/dev/null | grep -o ':[0-9]*$')
    [ -n "$DISPLAY" ] && export DISPLAY && wait_for_x && wait_for_shell && return 0
    sleep 0.1
  done
  echo "weston with Xwayland did not start" >&2
  return 1
}

# weston's X11 backend in a window of the current X server: unlike the headless backend it has a
# seat, so native Wayland clients get a keyboard (keys typed into that X server reach them).
start_weston_on_x() {  # start_weston_on_x WIDTH HEIGHT
  export XDG_RUNTIME_DIR="$work/xdg-weston-x11"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  weston --backend=x11-backend.so --use-pixman --width="$1" --height="$2" --idle-time=0 \
    --socket=weston --log="$XDG_RUNTIME_DIR/log" >/dev/null 2>&1 &
  started $!
  export WAYLAND_DISPLAY=weston
  wait_for_shell
}

wait_for_shell() {  # until weston has started its desktop shell (the panel)
  for _ in $(seq 150); do
    grep -q "launching '.*weston-desktop-shell'" "$XDG_RUNTIME_DIR/log" 2>/dev/null && sleep 1 && return 0
    sleep 0.1
  done
  echo "weston's desktop shell did not start" >&2
  return 1
}

# True when the picture is nothing but the loading bar, centred and sized for the whole picture
# (loading_bar_seen.py says what it saw otherwise).
loading_bar_seen() {  # loading_bar_seen PICTURE
  local size width height
  size=$(identify -format '%w %h' "$1") || return 1
  read -r width height <<<"$size"
  convert "$1" -alpha off -depth 8 rgb:- |
    python3 "$SOURCE_DIR/tests/e2e/loading_bar_seen.py" "$width" "$height"
}
