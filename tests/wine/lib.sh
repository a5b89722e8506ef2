# Shared by run-all and run-window-test: a private Xvfb, a fresh Wine prefix, the X helper.
# Sourced; expects `set -euo pipefail` and ROOT (the repository root) to be set.

# Every tool the Wine tests need, with the Debian package that brings it.
wine_check_tools() {
  local missing=() pair
  for pair in x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
              x86_64-w64-mingw32-windres:binutils-mingw-w64-x86-64 \
              wine:wine wineserver:wine Xvfb:xvfb cmake:cmake c++:g++ pkg-config:pkg-config; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
  done
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
  [ -f /usr/x86_64-w64-mingw32/include/zlib.h ] || missing+=(libz-mingw-w64-dev)
  [ -f /usr/lib/wine/wine64 ] || missing+=(wine64)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "wine tests: missing Debian packages: ${missing[*]}" >&2
    return 1
  fi
}

# Starts Xvfb on a free display (1600 x 1200, so that Wine's starting
# pointer position, the screen's centre, lies outside a new window at the
# top-left corner) and a fresh Wine prefix in WORK, and exports DISPLAY,
# WINEPREFIX and WINEDEBUG. wine_stop undoes all of it. Wine's menu builder
# is off: it would copy the prefix's shortcuts into this machine's own menus.
wine_start() {
  WINE_WORK=$(mktemp -d /tmp/noughts-wine.XXXXXX)
  export WINEPREFIX=$WINE_WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  mkdir -p "$WINEPREFIX"
  : >"$WINE_WORK/display"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset \
    3>"$WINE_WORK/display" >"$WINE_WORK/xvfb.log" 2>&1 &
  WINE_XVFB=$!
  local waited=0
  while [ ! -s "$WINE_WORK/display" ]; do
    if ! kill -0 "$WINE_XVFB" 2>/dev/null || [ $waited -ge 100 ]; then
      echo "wine tests: Xvfb did not start: $(cat "$WINE_WORK/xvfb.log")" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  export DISPLAY=":$(head -n1 "$WINE_WORK/display")"
  echo "Starting a fresh Wine prefix on display $DISPLAY (the first start takes a while)..."
  local started=$SECONDS
  timeout 180 wineboot --init >"$WINE_WORK/wineboot.log" 2>&1
  timeout 120 wineserver -w
  # SimSun, the game's face, is not part of Wine: AR PL UMing (fonts-arphic-uming),
  # a Song face with SimSun's half-em Latin letters, stands in for it.
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun /t REG_SZ \
    /d 'AR PL UMing CN' /f >/dev/null 2>&1
  timeout 60 wineserver -w
  echo "Wine prefix ready in $((SECONDS - started)) s."
}

wine_stop() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    timeout 30 wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -n "${WINE_XVFB:-}" ]; then
    kill "$WINE_XVFB" 2>/dev/null || true
    wait "$WINE_XVFB" 2>/dev/null || true
  fi
  [ -n "${WINE_WORK:-}" ] && rm -rf "$WINE_WORK"
  WINE_WORK= WINE_XVFB=
}

# Builds this machine's side of the Wine tests (preset wine-native): the canvas's GDI rows
# (tests/wine/gdi_rows.cpp) and the X helper (tests/wine/xwin.cpp), as WINE_NATIVE/tests/gdi_rows
# and WINE_NATIVE/tests/xwin.
WINE_NATIVE=$ROOT/build/wine-native
wine_build_native() {
  (cd "$ROOT" && cmake --preset wine-native >/dev/null &&
    cmake --build --preset wine-native -j "$(nproc)" >/dev/null)
}

# The X helper, built by wine_build_native, copied to $1.
wine_build_xwin() {
  wine_build_native
  cp "$WINE_NATIVE/tests/xwin" "$1"
}
