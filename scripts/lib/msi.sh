# Builds the game's Windows Installer package from dist/noughts.wxs with wixl.
# Sourced by scripts/package-windows and the installer test; expects ROOT (the repository root).

# name_guid NAME: the name-based (version 5) GUID of NAME under the package's UpgradeCode, in capitals.
name_guid() {
  local namespace hash variant
  namespace=$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$ROOT/dist/noughts.wxs")
  # shellcheck disable=SC2059  # the namespace's bytes, as \x escapes
  hash=$( (printf "$(tr -d - <<<"$namespace" | sed 's/../\\x&/g')"; printf '%s' "$1") | sha1sum)
  variant=$(printf '%X' $(( (0x${hash:16:1} & 3) | 8 )))
  echo "${hash:0:8}-${hash:8:4}-5${hash:13:3}-$variant${hash:17:3}-${hash:20:12}" | tr a-f A-F
}

# build_msi STAGE VERSION OUTPUT: packages the folder STAGE (noughts.exe, source\*.png, LICENSE.txt,
# README.txt) as version VERSION into OUTPUT, with the files' size in KiB for the Apps entry. The product code follows from the version, so two
# builds of one version are one product to Windows; the package code is new on every build.
build_msi() {
  local stage output kib
  # wixl takes the files' paths relative to the folder it runs in.
  stage=$(realpath --relative-to="$ROOT" "$1")
  output=$(realpath "$3")
  kib=$(find "$1" -type f -printf '%s\n' | awk '{ total += $1 } END { print int((total + 1023) / 1024) }')
  (cd "$ROOT" && wixl --arch x64 -D Version="$2" -D ProductCode="$(name_guid "Noughts $2")" \
    -D Stage="$stage" -D Size="$kib" -D Icon=app/noughts.ico -o "$output" dist/noughts.wxs)
}
