#!/usr/bin/env bash
# Installs the Debian packages the game (and, with --test, its tests) needs.
# Only what is missing is installed, so a ready machine spends no time here.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libx11-dev libasound2-dev libfontconfig-dev fonts-ipafont-gothic
  libpulse-dev libpipewire-0.3-dev libmpg123-dev libsndfile1-dev libfftw3-dev libogg-dev libtheora-dev libxxhash-dev
  libpixman-1-dev libyuv-dev libhwy-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  libgl1-mesa-dri libegl-mesa0
)
for option in "$@"; do
  case "$option" in
    --test) test=1 ;;
    --clang) packages+=(clang) ;;  # the warnings check builds with it too
    *) echo "install-deps.sh: unknown option $option (--test, --clang)" >&2; exit 2 ;;
  esac
done
if [[ -n "${test:-}" ]]; then
  packages+=(clang-format googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool imagemagick x11-utils python3-pil python3-xlib openbox
    debootstrap lintian appstream desktop-file-utils groff-base
    lame vorbis-tools sndfile-programs flac ffmpeg pulseaudio pulseaudio-utils
    pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
