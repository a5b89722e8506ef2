# Builds the game's Windows Installer package from dist/noughts.wxs with wixl.
# Sourced by CPack's post-build script (dist/windows-installer.cmake) and the installer test;
# expects ROOT (the repository root).

# name_guid NAME: the name-based (version 5) GUID of NAME under the package's UpgradeCode, in capitals.
name_guid() {
  local namespace hash variant
  namespace=$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$ROOT/dist/noughts.wxs")
  # shellcheck disable=SC2059  # the namespace's bytes, as \x escapes
  hash=$( (printf "$(tr -d - <<<"$namespace" | sed 's/../\\x&/g')"; printf '%s' "$1") | sha1sum)
  variant=$(printf '%X' $(( (0x${hash:16:1} & 3) | 8 )))
  echo "${hash:0:8}-${hash:8:4}-5${hash:13:3}-$variant${hash:17:3}-${hash:20:12}" | tr a-f A-F
}

# file_table STAGE OUT_DIR: the installer's file table, from the files in STAGE: for the folder
# itself OUT_DIR/files.wxi and for each folder in it OUT_DIR/files-FOLDER.wxi, each a <File> per
# file in name order, which dist/noughts.wxs includes in the folder's component. Each file's Id is
# its name (the Start-menu shortcut names noughts.exe by it).
file_table() {
  local stage=$1 out=$2 folder name include
  while IFS= read -r -d '' folder; do
    folder=${folder#./}
    if [ "$folder" = . ]; then include=files.wxi; else include=files-$folder.wxi; fi
    case "$folder" in */*)
      echo "build_msi: $stage/$folder: the installer has folders one deep only" >&2; return 1 ;;
    esac
    grep -q "<?include $include?>" "$ROOT/dist/noughts.wxs" ||
      { echo "build_msi: dist/noughts.wxs has no component for the folder $folder ($include)" >&2; return 1; }
    {
      echo '<?xml version="1.0" encoding="utf-8"?>'
      echo '<Include xmlns="http://schemas.microsoft.com/wix/2006/wi">'
      (cd "$stage/$folder" && find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort) | while IFS= read -r name; do
        echo "  <File Id=\"$name\" Name=\"$name\" Source=\"\$(var.Stage)/${folder#.}${folder:+/}$name\"/>"
      done
      echo '</Include>'
    } >"$out/$include"
  done < <(cd "$stage" && find . -type d -print0)
}

# build_msi STAGE VERSION OUTPUT: packages the folder STAGE (noughts.exe, source\*.png, LICENSE.txt,
# README.txt: what the Windows install rules put there) as version VERSION into OUTPUT, with the
# files' size in KiB for the Apps entry. The product code follows from the version, so two builds
# of one version are one product to Windows; the package code is new on every build.
build_msi() {
  local stage output kib tables
  # wixl takes the files' paths relative to the folder it runs in.
  stage=$(realpath --relative-to="$ROOT" "$1")
  output=$(realpath "$3")
  kib=$(find "$1" -type f -printf '%s\n' | awk '{ total += $1 } END { print int((total + 1023) / 1024) }')
  tables=$(mktemp -d)
  file_table "$1" "$tables" || { rm -rf "$tables"; return 1; }
  (cd "$ROOT" && wixl --arch x64 -I "$tables" -D Version="$2" -D ProductCode="$(name_guid "Noughts $2")" \
    -D Stage="$stage" -D Size="$kib" -D Icon=app/noughts.ico -o "$output" dist/noughts.wxs) ||
    { rm -rf "$tables"; return 1; }
  rm -rf "$tables"
}
