#!/usr/bin/env bash
# Installs into a scratch prefix and starts the launcher from an unrelated folder: the game finds its pictures and quits with 0.
# Usage: launcher_test.sh BUILD_DIR SOURCE_DIR
. "$(dirname "$0")/lib.sh"
build="$1" source="$2"

echo "Installing into $work/prefix..."
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
mkdir "$work/elsewhere"
start_xvfb
check_welcome "$work/elsewhere" "$source/source/wel.png" "$work/prefix/bin/noughts"
echo "PASS: the launcher starts the game in its data folder."
