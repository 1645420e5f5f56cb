# shellcheck shell=bash
# Sourced (after common.sh) by tests that run the Windows build: Debian's 64-bit Wine with a
# prefix of the test's own under $work, copied from a ready one kept in the user's cache outside
# the clone (made once, about 30 s; a copy takes seconds). Its windows are unmanaged, so that
# the show's window covers the screen with no window manager, and the prefix's server is stopped
# when the test ends.
#   start_wine || exit 77          # exports WINEPREFIX and WINEDEBUG, sets WINE
#   (cd "$dir" && exec "$WINE" program.exe) &
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

# The ready prefix, made beside its final place and moved there whole, so that a test started
# meanwhile never copies half of one.
ready_wine_prefix() {
  local ready making
  ready="${XDG_CACHE_HOME:-$HOME/.cache}/nightshow-wine-prefix-$("$WINE" --version | tr -c 'A-Za-z0-9.\n' -)"
  if [ ! -f "$ready/system.reg" ]; then
    mkdir -p "$(dirname "$ready")"
    making=$(mktemp -d "$ready.XXXXXX")
    # No display: nothing asks to install Wine's .NET or HTML engines, which the show never uses.
    WINEPREFIX=$making WINEDLLOVERRIDES="mscoree,mshtml=" env -u DISPLAY "$WINE" wineboot -i >/dev/null 2>&1
    WINEPREFIX=$making "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    WINEPREFIX=$making "$WINESERVER" -w
    if [ -f "$making/system.reg" ] && grep -q '"Managed"="N"' "$making/user.reg"; then
      mv -T "$making" "$ready" 2>/dev/null || rm -rf "$making"  # another test made it first
    else
      rm -rf "$making"
      echo "wineboot did not make a prefix" >&2
      return 1
    fi
  fi
  echo "$ready"
}

start_wine() {
  [ -x "$WINE" ] || { echo "no 64-bit Wine here: install the packages of WINDOWS_TEST_PACKAGES" >&2; return 1; }
  local ready
  ready=$(ready_wine_prefix) || return 1
  # shellcheck disable=SC2154  # $work is common.sh's
  cp -a "$ready" "$work/wine-prefix"
  export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all
  on_exit "WINEPREFIX='$WINEPREFIX' '$WINESERVER' -k 2>/dev/null; WINEPREFIX='$WINEPREFIX' '$WINESERVER' -w 2>/dev/null"
}
