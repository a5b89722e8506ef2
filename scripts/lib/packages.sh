# The Debian packages the project needs, each named once, in a group per job, and the helpers
# that install whichever are missing. Sourced by the scripts in scripts/, which name groups only.

# CMake, which every build runs, and AR PL UMing, the face the game's text is drawn in (the
# desktop reads it through fontconfig; the page's glyphs are rendered from it at build time).
BUILD_PACKAGES="cmake"
FONT_PACKAGES="fonts-arphic-uming"
# To build and run the game on the desktop.
PLAY_PACKAGES="$BUILD_PACKAGES build-essential pkg-config libsdl2-dev libx11-dev libxext-dev libxi-dev libwayland-dev libdecor-0-plugin-1-cairo libspng-dev libfreetype-dev libfontconfig-dev $FONT_PACKAGES fonts-dejavu-core libatk1.0-dev libatk-bridge2.0-dev"
# To make the Debian package of the desktop game (debian/ builds with debhelper).
DEB_PACKAGES="dpkg-dev debhelper"
# To show that the package builds from its Build-Depends alone, in a minimal chroot
# (scripts/package-in-chroot, run by hand).
CHROOT_PACKAGES="debootstrap"
# What only the tests and benchmarks need on top of the desktop game's.
TEST_PACKAGES="libgtest-dev libgmock-dev zlib1g-dev libbenchmark-dev xvfb x11-xkb-utils libxtst-dev xdotool x11-utils x11-xserver-utils weston imagemagick desktop-file-utils appstream lintian reprotest faketime locales-all file man-db unzip dbus dbus-x11 at-spi2-core python3-pyatspi python3-gi orca stress-ng"
# The fuzzers: clang with libFuzzer and the sanitizers' runtime.
FUZZ_PACKAGES="clang libclang-rt-14-dev"
# The web page: the desktop game's build (its text renderer makes the page's
# glyphs), Emscripten (with the node-acorn its optimizer needs), stb_image, and
# the server, the browser and node for its tests.
WEB_PACKAGES="$PLAY_PACKAGES emscripten node-acorn libstb-dev python3 chromium nodejs"
# The Windows program, its zip and its installer (wixl), cross-built with mingw-w64.
WINDOWS_PACKAGES="$BUILD_PACKAGES g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wixl"
# The Windows build's tests under Wine, with GoogleTest's sources to build them for Windows
# and msitools to read the installer's tables.
WINE_PACKAGES="wine wine64 googletest msitools"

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

# install_npm: npm for the web tests and benchmarks, Debian's unless node came with its own.
install_npm() {
  command -v npm >/dev/null || install_missing npm
}
