#!/usr/bin/env bash
# The version is written once, in debian/changelog: the project's version and release date, as CMake read them, must be dpkg-parsechangelog's, and the built metainfo must list every release in it.
# Usage: version_test.sh SOURCE_DIR BUILD_DIR VERSION RELEASE_DATE (the project's, from CMake)
. "$(dirname "$0")/lib.sh"
source="$1" build="$2" version="$3" date="$4"
changelog="$source/debian/changelog"

echo "Comparing the project's version $version ($date) with debian/changelog's..."
got="$(dpkg-parsechangelog -l "$changelog" -SVersion)"
[ "$got" = "$version" ] || fail "debian/changelog is at $got but the project at $version"
got="$(TZ=UTC0 date -d "@$(dpkg-parsechangelog -l "$changelog" -STimestamp)" +%F)"
[ "$got" = "$date" ] || fail "debian/changelog's top entry is dated $got but the project's release $date"

echo "Comparing the metainfo's releases with the changelog's entries..."
expected="$(dpkg-parsechangelog -l "$changelog" --all --format rfc822 | sed -n 's/^\(Version\|Timestamp\): //p' | paste - - |
  while read -r v t; do echo "$v $(TZ=UTC0 date -d "@$t" +%F)"; done)"
got="$(sed -n 's|^ *<release version="\([^"]*\)" date="\([^"]*\)"/>$|\1 \2|p' "$build/io.github.noughts.noughts.metainfo.xml")"
[ "$got" = "$expected" ] || fail "the metainfo lists the releases:
$got
and not, as debian/changelog:
$expected"
echo "PASS: the project, the changelog and the metainfo agree on version $version of $date."
