#!/usr/bin/env bash
# Installs into a scratch prefix and checks the menu entry, metainfo, launcher, program, pictures, icons and manual page.
# Usage: installed_files_test.sh BUILD_DIR SOURCE_DIR
. "$(dirname "$0")/lib.sh"
build="$1" source="$2"
prefix="$work/root/usr"
app=io.github.noughts.noughts

echo "Installing into $prefix..."
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"

echo "Validating the menu entry and the metainfo..."
desktop="$prefix/share/applications/$app.desktop"
out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate warns: $out"
hints="$(appstream_hints validate "$prefix/share/metainfo/$app.metainfo.xml")" || fail "appstreamcli validate: $hints"
[ -z "$hints" ] || fail "appstreamcli validate --pedantic finds: $hints"
# The tree check also finds the desktop file that the metainfo names as its launchable.
hints="$(appstream_hints validate-tree "$work/root")" || fail "appstreamcli validate-tree: $hints"
[ -z "$hints" ] || fail "appstreamcli validate-tree --pedantic finds: $hints"
for control in pointing keyboard; do
  grep -q "<control>$control</control>" "$prefix/share/metainfo/$app.metainfo.xml" ||
    fail "the metainfo does not say the game is played by $control, as it is"
done

echo "Checking that the menu entry starts the installed launcher in the data folder..."
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
path_line="$(sed -n 's/^Path=//p' "$desktop")"
[ "$exec_line" = "$prefix/bin/noughts" ] || fail "Exec=$exec_line, not the installed launcher"
[ "$path_line" = "$prefix/share/noughts" ] || fail "Path=$path_line, not the data folder"
[ -x "$exec_line" ] || fail "the launcher $exec_line is not an executable file"
sh -n "$exec_line" || fail "the launcher is not valid sh"
grep -qx "cd '$path_line' || exit 1" "$exec_line" || fail "the launcher does not change into $path_line"
grep -qx "exec '$prefix/libexec/noughts/noughts'" "$exec_line" || fail "the launcher does not exec the program"
cmp -s "$build/noughts" "$prefix/libexec/noughts/noughts" || fail "the program under libexec is not the one built"
for picture in wel mode main_page; do
  cmp -s "$source/source/$picture.png" "$path_line/source/$picture.png" || fail "$picture.png is missing from the data folder"
done

echo "Checking the icons..."
for size in 48 64 128 256; do
  got="$(identify -format '%m %wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png")"
  [ "$got" = "PNG ${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$app.svg" || fail "the scalable icon is not an SVG"
grep -qx "Icon=$app" "$desktop" || fail "the menu entry does not name the icon $app"

echo "Checking the manual page..."
page="$prefix/share/man/man6/noughts.6.gz"
gzip -t "$page" || fail "the manual page is not gzip'd"
warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
[ -z "$warnings" ] || fail "the manual page has troff warnings: $warnings"
text="$(MANWIDTH=200 man -l "$page" 2>/dev/null)"
for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS"; do
  grep -qx "$section" <<<"$text" || fail "the manual page lacks its $section section"
done
grep -qF "$prefix/share/noughts/source/wel.png" <<<"$text" || fail "the manual page does not name the installed pictures"
[ -f "$prefix/share/doc/noughts/copyright" ] || fail "the copyright file is missing"
echo "PASS: the installed files are in place and valid."
