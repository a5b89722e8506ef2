# The Debian packages the game needs, and a helper that installs whichever are missing.
# Sourced by the scripts in scripts/.

# To build and run the game.
PLAY_PACKAGES="build-essential cmake pkg-config libsdl2-dev libx11-dev libxi-dev libwayland-dev libdecor-0-plugin-1-cairo libspng-dev libfreetype-dev libfontconfig-dev fonts-arphic-uming fonts-dejavu-core"
# What only the tests and benchmarks need on top.
TEST_PACKAGES="libgtest-dev libgmock-dev zlib1g-dev libbenchmark-dev xvfb x11-xkb-utils libx11-dev libxtst-dev xdotool x11-utils x11-xserver-utils weston imagemagick desktop-file-utils appstream lintian file dpkg-dev man-db unzip"
# The fuzzers: clang with libFuzzer and the sanitizers' runtime.
FUZZ_PACKAGES="clang libclang-rt-14-dev"
# The web page: Emscripten (with the node-acorn its optimizer needs), stb_image,
# the font and the tool that cuts it down, and the browser and node for its tests.
WEB_PACKAGES="emscripten node-acorn libstb-dev fonts-arphic-uming fonttools python3 chromium nodejs"
# The Windows build and its tests under Wine.
WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev googletest zip wixl msitools"
WINE_PACKAGES="wine wine64"

# install_missing PACKAGE...: installs the packages that are not installed yet,
# through sudo when not root, without prompts.
install_missing() {
  local missing=() package
  for package in "$@"; do
    if [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}
