#!/usr/bin/env bash
# Installs the Debian packages that one use of the project needs. Quick when all of them are
# already there; needs root (or sudo) otherwise.
#   tools/install-deps.sh play    building the game, making its .deb, and playing it
#   tools/install-deps.sh test    all of the above, and what the tests, fuzzers and benchmark need
#   tools/install-deps.sh windows the Windows build (tools/build-windows.sh) and its tests under wine
set -euo pipefail

play_packages=(
  # build the game and make its .deb (CPack's library scan runs dpkg-shlibdeps and file)
  cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev dpkg-dev file
  # the history of games (SQLite)
  libsqlite3-dev
  # the miss sound through the sound server (the game opens libpulse itself)
  libpulse-dev
  # run: the X11 platform plugin and a Japanese font for the designs' Japanese faces
  qt6-qpa-plugins fonts-ipafont-gothic
)

test_packages=(
  # unit tests, the format check and clang-tidy (the package that has run-clang-tidy)
  libgtest-dev libgmock-dev clang-format clang-tidy
  # end-to-end tests, screenshots and benchmark probes
  xvfb openbox xauth x11-xkb-utils xkb-data x11-xserver-utils xdotool x11-utils imagemagick libx11-dev libxtst-dev libxdamage-dev libxfixes-dev
  libxext-dev
  # the miss sound's test: a sound server of its own, recorded
  pulseaudio pulseaudio-utils
  # the hand-over's test: a session bus of its own
  dbus-daemon
  # the tests of minimised windows: a window manager that minimises every window on request
  xfwm4
  # the launchers' test: a window manager that prevents focus stealing, and GLib's and GTK's
  # launchers
  mutter libglib2.0-bin libgtk-3-bin
  # the art script and the fuzzers
  python3 python3-pil clang libclang-rt-14-dev
  # the packaging check
  lintian desktop-file-utils appstream
  # the benchmark's instruction counts (bench/instructions.py)
  valgrind
)

windows_packages=(
  # the cross compilers, and the tools that fetch, unpack and build Qt's and SQLite's sources
  g++-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev tcl qt6-base-dev qt6-base-dev-tools
  # the game's tests and a whole game under wine, on an X server of its own under Openbox: the
  # letters read off the keyboard window, the name pasted through the clipboard
  wine wine64 libgtest-dev xvfb xauth openbox xdotool x11-utils imagemagick python3-pil xclip
  # the zip, and the installer (Windows Installer's MSI, written by wixl)
  zip unzip wixl msitools
)

case "${1:-}" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  *)
    echo "usage: $0 play|test|windows" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: these packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root: run this as root (su -), or install sudo first." >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
