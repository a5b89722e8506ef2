#!/usr/bin/env bash
# Builds the .deb with scripts/package, checks it with lintian, installs it with apt-get, plays it from $HOME, purges it.
# Usage: deb_test.sh SOURCE_DIR. Needs root; skipped (77) otherwise, when NOUGHTS_DEB_TEST=0, or when noughts is already installed.
. "$(dirname "$0")/lib.sh"
source="$1"
app=io.github.noughts.Noughts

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

echo "Building the package with scripts/package..."
timeout 480 "$source/scripts/package" >"$work/package.log" 2>&1 || fail "scripts/package: $(cat "$work/package.log")"
deb="$(tail -n 1 "$work/package.log")"
[ "$(basename "$deb")" = noughts_1.0.0_amd64.deb ] || fail "scripts/package printed '$deb', not the .deb"

echo "Running lintian on $deb..."
timeout 120 lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian reports errors: $(cat "$work/lintian.log")"
cat "$work/lintian.log"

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
for file in /usr/games/noughts /usr/libexec/noughts/noughts /usr/share/noughts/source/wel.png \
  /usr/share/noughts/source/mode.png /usr/share/noughts/source/main_page.png \
  /usr/share/applications/$app.desktop /usr/share/metainfo/$app.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/noughts.svg /usr/share/icons/hicolor/48x48/apps/noughts.png \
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
[ ! -e /usr/share/noughts ] || fail "/usr/share/noughts is still there after the purge"
[ ! -e /usr/libexec/noughts ] || fail "/usr/libexec/noughts is still there after the purge"
echo "PASS: the package builds, passes lintian, installs, runs from \$HOME and purges cleanly."
