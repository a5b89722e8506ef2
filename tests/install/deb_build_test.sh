#!/usr/bin/env bash
# Builds the .deb with scripts/package and twice more with reprotest's variations and expects the same bytes; builds the source package; expects lintian -I --pedantic silent on both and the planned contents.
# Usage: deb_build_test.sh OUT_DIR SOURCE_DIR VERSION. The first build stays in OUT_DIR/package-a for the install test.
. "$(dirname "$0")/lib.sh"
out="$1" source="$2" version="${3:?usage: deb_build_test.sh OUT_DIR SOURCE_DIR VERSION}"
app=io.github.noughts.noughts
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"
export DEB_BUILD_OPTIONS="parallel=$(nproc)"

echo "Building the package with scripts/package..."
rm -rf "$out/package-a" && mkdir -p "$out/package-a"
(umask 0022 && env -u SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C timeout 480 "$source/scripts/package" "$out/package-a") \
  >"$out/package-a.log" 2>&1 || fail "scripts/package: $(tail -n 40 "$out/package-a.log")"
deb_a="$(tail -n 1 "$out/package-a.log")"
[ "$deb_a" = "$out/package-a/noughts_${version}_$arch.deb" ] || fail "scripts/package printed '$deb_a', not the .deb"
tree="$out/package-a/noughts"

echo "Building the source package from the same tree (dpkg-buildpackage -S)..."
(cd "$tree" && timeout 120 dpkg-buildpackage -us -uc -S -d) >"$work/source.log" 2>&1 ||
  fail "dpkg-buildpackage -S: $(tail -n 20 "$work/source.log")"

echo "Running lintian -I --pedantic on the source package and on the binary packages..."
for changes in "$out/package-a/noughts_${version}_source.changes" "$out/package-a/noughts_${version}_$arch.changes"; do
  timeout 180 lintian -I --pedantic "$changes" >"$work/lintian.log" 2>"$work/lintian.err" ||
    fail "lintian failed on $changes: $(cat "$work/lintian.log" "$work/lintian.err")"
  [ ! -s "$work/lintian.log" ] || fail "lintian -I --pedantic reports on $(basename "$changes"): $(cat "$work/lintian.log")"
done

# reprotest builds the cleaned tree twice more: once as it is, once in another folder, a year
# on (faketime), with umask 0002, another time zone, the et_EE and fr_CH locales, an extra
# environment variable, another HOME, another uname, address randomisation off and tools of its
# own first on PATH.
echo "Building it twice more with reprotest (build path, time, umask, time zone, locales, environment...)..."
(cd "$out/package-a" && timeout 600 reprotest --no-diffoscope --min-cpus "$(nproc)" \
  --variations=-all,+build_path,+time,+umask,+timezone,+locales,+environment,+home,+kernel,+aslr,+exec_path \
  --store-dir "$work/reprotest" \
  -c 'dpkg-buildpackage -us -uc -b' noughts '../*.deb') >"$work/reprotest.log" 2>&1 ||
  fail "reprotest: the two builds differ, or one failed: $(grep -v '^perl: warning\|^	\|are supported' "$work/reprotest.log" | tail -n 30)"
deb_control="$work/reprotest/control/noughts_${version}_$arch.deb"
deb_varied="$work/reprotest/experiment-1/noughts_${version}_$arch.deb"
for deb in "$deb_control" "$deb_varied"; do
  cmp -s "$deb_a" "$deb" || fail "scripts/package's .deb and reprotest's $deb differ"
done
echo "All three builds are $(sha256sum <"$deb_a" | cut -d' ' -f1)."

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
[ "$(dpkg-deb -f "$deb_a" Version)" = "$version" ] || fail "the package's version is not the project's $version"
changelog_date="$(TZ=UTC0 date -d "@$(dpkg-parsechangelog -l "$source/debian/changelog" -STimestamp)" '+%F %T')"
odd="$(awk -v date="$changelog_date" '$2 != "root/root" || $4 " " $5 != date' <<<"$listing")"
[ -z "$odd" ] || fail "entries not owned by root or not dated $changelog_date (the changelog's date):
$odd"
echo "PASS: three builds are the same to the bit, lintian -I --pedantic is silent on the source and binary packages, the contents are as planned."
