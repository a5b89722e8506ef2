#!/usr/bin/env bash
# Builds the .deb twice in separate folders and expects the same bytes, lintian -I --pedantic silent and the planned contents.
# Usage: deb_build_test.sh OUT_DIR SOURCE_DIR. The first build stays in OUT_DIR/package-a for the install test.
. "$(dirname "$0")/lib.sh"
out="$1" source="$2"
app=io.github.noughts.noughts

build_package() {
  local dir="$1"
  shift
  rm -rf "$dir" && mkdir -p "$dir"
  env -u SOURCE_DATE_EPOCH "$@" timeout 480 "$source/scripts/package" "$dir" >"$dir.log" 2>&1 ||
    fail "scripts/package $dir: $(cat "$dir.log")"
}
echo "Building the package twice..."
# The second build differs in all that must not matter: folder, umask, time zone and locale.
(umask 0022 && build_package "$out/package-a" TZ=UTC LC_ALL=C)
(umask 0002 && build_package "$out/package-b" TZ=Pacific/Kiritimati LC_ALL=C.UTF-8)
deb_a="$(tail -n 1 "$out/package-a.log")" deb_b="$(tail -n 1 "$out/package-b.log")"
[ "$deb_a" = "$out/package-a/noughts_1.0.0_amd64.deb" ] || fail "scripts/package printed '$deb_a', not the .deb"
sum_a="$(sha256sum <"$deb_a")" sum_b="$(sha256sum <"$deb_b")"
[ "$sum_a" = "$sum_b" ] ||
  fail "two builds of one commit differ: ${sum_a%% *} and ${sum_b%% *} ($(cmp "$deb_a" "$deb_b" || true))"
echo "Both builds are ${sum_a%% *}."

echo "Running lintian -I --pedantic on $deb_a..."
timeout 120 lintian -I --pedantic "$deb_a" >"$work/lintian.log" 2>"$work/lintian.err" ||
  fail "lintian failed: $(cat "$work/lintian.log" "$work/lintian.err")"
[ ! -s "$work/lintian.log" ] || fail "lintian -I --pedantic reports: $(cat "$work/lintian.log")"

echo "Checking the package's files, owners, modes and dates..."
# The files, with their modes; folders are checked for owner and date only.
expected="-rwxr-xr-x ./usr/games/noughts
-rwxr-xr-x ./usr/lib/games/noughts/noughts
-rw-r--r-- ./usr/share/applications/$app.desktop
-rw-r--r-- ./usr/share/doc/noughts/changelog.gz
-rw-r--r-- ./usr/share/doc/noughts/copyright
-rw-r--r-- ./usr/share/games/noughts/source/main_page.png
-rw-r--r-- ./usr/share/games/noughts/source/mode.png
-rw-r--r-- ./usr/share/games/noughts/source/wel.png
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/$app.png
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/$app.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/$app.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/$app.png
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/$app.svg
-rw-r--r-- ./usr/share/man/man6/noughts.6.gz
-rw-r--r-- ./usr/share/metainfo/$app.metainfo.xml"
listing="$(dpkg-deb --fsys-tarfile "$deb_a" | TZ=UTC0 tar -tv --full-time)"
got="$(awk '$1 !~ /^d/ {print $1, $6}' <<<"$listing")"
[ "$got" = "$expected" ] || fail "the package holds, in this order:
$got
and not:
$expected"
commit_date="$(TZ=UTC0 date -d "@$(git -C "$source" log -1 --format=%ct)" '+%F %T')"
odd="$(awk -v date="$commit_date" '$2 != "root/root" || $4 " " $5 != date' <<<"$listing")"
[ -z "$odd" ] || fail "entries not owned by root or not dated $commit_date (the last commit):
$odd"
echo "PASS: two builds are the same to the bit, lintian -I --pedantic is silent, the contents are as planned."
