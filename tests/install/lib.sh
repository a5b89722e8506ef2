# Helpers of the install tests: a scratch folder, appstreamcli's hints, a private X server, the welcome picture checked, cleanup.
set -euo pipefail

work="$(mktemp -d)"
start_dir="$PWD"
xvfb_pid=""
game_pid=""

# cleanup_more: a test's own cleanup, run first on exit.
cleanup_more() { :; }
cleanup() {
  cleanup_more || true
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# appstream_hints validate|validate-tree PATH: prints appstreamcli's pedantic hints on PATH, one a
# line, and fails with its output when it fails. AppStream before 1.0 (Debian 12 has 0.16) does not
# know the <developer> tag that replaced developer_name, so its one hint on that tag is left out.
appstream_hints() {
  local out allowed='^$'
  out="$(appstreamcli "$1" --pedantic --no-net "$2" 2>&1)" || { echo "$out"; return 1; }
  local version
  version="$(appstreamcli --version | sed -n 's/^AppStream version: //p')"
  dpkg --compare-versions "$version" lt 1.0 && allowed='^ *I: [^ ]+:[0-9]+: unknown-tag developer$'
  grep -E '^ *[EWIP]: ' <<<"$out" | grep -Ev "$allowed" || true
}

# start_xvfb: a private X server on a display number it picks itself; sets DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local tries
  for tries in $(seq 100); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  grep -q . "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
  echo "Xvfb runs on display $DISPLAY."
}

# check_welcome DIR PICTURE COMMAND...: starts COMMAND in DIR, moves the pointer into its window,
# expects the window to show PICTURE exactly, then quits it with Escape and expects exit status 0.
check_welcome() {
  local dir="$1" picture="$2"
  shift 2
  rm -f "$start_dir/welcome-failed.png"
  echo "Starting '$*' in $dir..."
  (cd "$dir" && exec "$@") >"$work/game.log" 2>&1 &
  game_pid=$!
  local id
  id="$(timeout 20 xdotool search --sync --onlyvisible --name '^noughts$' | head -n 1)" ||
    fail "no window captioned noughts appeared: $(cat "$work/game.log")"
  echo "Moving the pointer into window $id; the welcome picture should show."
  local differ="" tries
  for tries in $(seq 25); do
    # The welcome picture stays up until a second message follows its one-second pause, so a
    # motion that came too early to be seen can be repeated safely.
    xdotool mousemove --window "$id" $((100 + tries % 2)) 100
    sleep 0.2
    import -window "$id" "$work/shot.png" 2>/dev/null || true
    differ="$(compare -metric AE "$work/shot.png" "$picture" null: 2>&1)" || true
    [ "$differ" = 0 ] && break
  done
  if [ "$differ" != 0 ]; then
    cp "$work/shot.png" "$start_dir/welcome-failed.png" 2>/dev/null || true
    fail "the window does not show $picture ($differ); screenshot in $start_dir/welcome-failed.png"
  fi
  echo "The window shows $picture. Pressing Escape..."
  # XTest: with no window manager the key goes to the window under the pointer.
  xdotool key Escape
  local status=0
  for tries in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game was still running 10 s after Escape"
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "the game exited with status $status after Escape: $(cat "$work/game.log")"
  echo "The game quit with status 0."
}
