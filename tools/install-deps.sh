#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, only when one is missing.
# Used by ./run and ./test so a fresh machine needs nothing done by hand.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libmpg123-dev libbox2d-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev nlohmann-json3-dev
  libcurl4-openssl-dev libssl-dev libarchive-dev libcpp-httplib-dev libmicrohttpd-dev nginx
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libcairo2-dev libjpeg-dev ffmpeg fonts-ebgaramond fonts-dejavu-core fonts-linuxlibertine
  xvfb xauth libsfml-dev
  dpkg-dev desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
