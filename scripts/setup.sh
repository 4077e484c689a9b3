#!/usr/bin/env bash
# Installs the Debian 12 packages DoDidove needs to build, run and test, when
# they are missing.  Quiet and quick when everything is already there.
# As root it installs with apt-get; otherwise it prints the command and stops.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config ccache
  # tests
  libgtest-dev libgmock-dev xvfb xauth ffmpeg dbus-daemon sqlite3 libxtst-dev
  # toolkit and script editor
  qt6-base-dev libqt6opengl6-dev libqscintilla2-qt6-dev libgl-dev libx11-dev
  # OpenGL drawn in software where no GPU is (the video surface and its test)
  libgl1-mesa-dri
  # media framework
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-alsa gstreamer1.0-tools
  # catalogue and metadata
  libsqlite3-dev libimage-exiftool-perl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "DoDidove needs these Debian packages: ${missing[*]}" >&2
  echo "Install them as root with:" >&2
  echo "  apt-get update && $cmd" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
