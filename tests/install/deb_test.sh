#!/usr/bin/env bash
# Installs the .deb that deb_build_test.sh made with apt-get, plays it from $HOME, purges it.
# Usage: deb_test.sh SOURCE_DIR DEB. Needs root; skipped (77) otherwise, when NOUGHTS_DEB_TEST=0, or when noughts is already installed.
. "$(dirname "$0")/lib.sh"
source="$1" deb="$2"
app=io.github.noughts.noughts

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a .deb needs root."
  exit 77
fi
if [ "${NOUGHTS_DEB_TEST:-1}" = 0 ]; then
  echo "SKIP: NOUGHTS_DEB_TEST=0."
  exit 77
fi
if dpkg-query -W -f='${Status}' noughts 2>/dev/null | grep -q 'ok installed'; then
  echo "SKIP: a noughts package is installed already; this test does not replace it."
  exit 77
fi

[ -f "$deb" ] || fail "there is no package at $deb"

cleanup_more() {
  if dpkg-query -W -f='${Status}' noughts 2>/dev/null | grep -q 'ok installed'; then
    echo "Removing the package..."
    DEBIAN_FRONTEND=noninteractive timeout 120 apt-get remove -y -qq --purge noughts >/dev/null
  fi
}
echo "Installing it with apt-get..."
cp "$deb" "$work/"
DEBIAN_FRONTEND=noninteractive timeout 120 apt-get install -y -qq -o DPkg::Lock::Timeout=60 "$work/$(basename "$deb")" \
  >"$work/apt.log" 2>&1 </dev/null || fail "apt-get install: $(cat "$work/apt.log")"

echo "Checking the installed files..."
files="$(dpkg -L noughts)"
for file in /usr/games/noughts /usr/lib/games/noughts/noughts /usr/share/games/noughts/source/wel.png \
  /usr/share/games/noughts/source/mode.png /usr/share/games/noughts/source/main_page.png \
  /usr/share/applications/$app.desktop /usr/share/metainfo/$app.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/$app.svg /usr/share/icons/hicolor/48x48/apps/$app.png \
  /usr/share/man/man6/noughts.6.gz /usr/share/doc/noughts/copyright; do
  grep -qx "$file" <<<"$files" || fail "dpkg -L noughts does not list $file"
  [ -e "$file" ] || fail "$file is not on disk"
done
grep -qx "Exec=/usr/games/noughts" "/usr/share/applications/$app.desktop" || fail "the menu entry does not start /usr/games/noughts"

echo "Starting noughts from the home folder, with a user's PATH..."
start_xvfb
check_welcome "$HOME" "$source/source/wel.png" env PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games noughts

echo "Purging the package..."
DEBIAN_FRONTEND=noninteractive timeout 120 apt-get remove -y -qq --purge -o DPkg::Lock::Timeout=60 noughts \
  >"$work/apt.log" 2>&1 </dev/null || fail "apt-get remove: $(cat "$work/apt.log")"
for file in $files; do
  [ -d "$file" ] && continue
  [ ! -e "$file" ] || fail "$file is still there after the purge"
done
[ ! -e /usr/share/games/noughts ] || fail "/usr/share/games/noughts is still there after the purge"
[ ! -e /usr/lib/games/noughts ] || fail "/usr/lib/games/noughts is still there after the purge"
echo "PASS: the package installs, runs from \$HOME and purges cleanly."
