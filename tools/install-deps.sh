#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing Pimlet needs. Quick when all
# of them are already there; needs root (or sudo) otherwise.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev libgmock-dev
  clang-format
  # run: the X11 platform plugin and a Japanese font for the designs' Japanese faces
  qt6-qpa-plugins fonts-ipafont-gothic
  # end-to-end tests, screenshots and benchmark probes
  xvfb xauth x11-xkb-utils xkb-data x11-xserver-utils xdotool x11-utils imagemagick libx11-dev libxtst-dev libxdamage-dev libxfixes-dev
  libxext-dev
  # the art script, packaging checks and the fuzzers
  python3 python3-pil desktop-file-utils appstream dpkg-dev clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
