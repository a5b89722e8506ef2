#!/usr/bin/env bash
# Makes the Windows zip with scripts/package-windows and checks its one folder: the program, its pictures, LICENSE.txt, README.txt.
# Usage: windows_zip_test.sh SOURCE_DIR VERSION
. "$(dirname "$0")/lib.sh"
source="$1" version="${2:?usage: windows_zip_test.sh SOURCE_DIR VERSION}"
top=noughts-$version

echo "Making the zip with scripts/package-windows..."
timeout 480 "$source/scripts/package-windows" >"$work/package.log" 2>&1 ||
  fail "scripts/package-windows: $(cat "$work/package.log")"
zip="$(tail -n 1 "$work/package.log")"
[ "$zip" = "$source/build/windows/$top-windows.zip" ] || fail "scripts/package-windows printed '$zip', not the zip"

echo "Checking the zip's entries..."
# CPack stores the entries in the order the file system lists them, folders first.
expected="$top/
$top/LICENSE.txt
$top/README.txt
$top/noughts.exe
$top/source/
$top/source/main_page.png
$top/source/mode.png
$top/source/wel.png"
got="$(unzip -Z1 "$zip" | LC_ALL=C sort)"
[ "$got" = "$expected" ] || fail "the zip holds:
$got
and not:
$expected"

# zipinfo shows each entry's exact time, from its extra field (DOS times hold even seconds only).
date="$(TZ=UTC0 date -d "@$(git -C "$source" log -1 --format=%ct)" +%Y%m%d.%H%M%S)"
odd="$(unzip -Z -T "$zip" | awk -v date="$date" '$1 ~ /^[-d]/ && $7 != date')"
[ -z "$odd" ] || fail "entries not dated $date (the last commit, in UTC):
$odd"

echo "Unpacking it and checking the files..."
unzip -q "$zip" -d "$work/unpacked"
folder="$work/unpacked/$top"
kind="$(file -b "$folder/noughts.exe")"
[[ "$kind" == "PE32+ executable (GUI) x86-64"* ]] || fail "noughts.exe is '$kind', not a 64-bit Windows GUI program"
for picture in wel mode main_page; do
  cmp -s "$source/source/$picture.png" "$folder/source/$picture.png" || fail "source/$picture.png is not the game's picture"
done
# Notepad wants CRLF; the licence's text must be the repository's, line for line.
for text in LICENSE.txt README.txt; do
  [ "$(grep -c $'\r$' "$folder/$text")" = "$(wc -l <"$folder/$text")" ] || fail "$text does not end every line with CRLF"
done
[ "$(tr -d '\r' <"$folder/LICENSE.txt")" = "$(cat "$source/LICENSE")" ] || fail "LICENSE.txt is not the project's LICENSE"
readme="$(tr -d '\r' <"$folder/README.txt")"
grep -qx "Version $version." <<<"$readme" || fail "README.txt does not give the version"
grep -qx "source.  *its pictures: wel.png, mode.png and main_page.png" <<<"$readme" ||
  fail "README.txt does not name the pictures: $(grep '^source' <<<"$readme")"
grep -q "@" <<<"$readme" && fail "README.txt has a placeholder left: $(grep "@" <<<"$readme")"
grep -q "noughts.exe" <<<"$readme" || fail "README.txt does not say how to start the game"
echo "PASS: the zip holds one folder with noughts.exe, its pictures, LICENSE.txt and README.txt."
