#!/usr/bin/env bash
# install-deps.sh [play|test]
# Installs the Debian packages that are missing, so a fresh machine needs nothing done by hand.
#   play  (./run)   what building the game, generating its assets and playing it need
#   test  (./test)  the same, and the test and benchmark tools: GoogleTest, Google Benchmark, the peer
#                   engine's library, nginx (which the pack tests start as a plain process of their own),
#                   Xvfb for the window tests, the package checkers and clang-format (the house style)
# `--list` prints the packages of that set instead of installing them.
set -euo pipefail

play=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libmpg123-dev libbox2d-dev nlohmann-json3-dev
  libcurl4-openssl-dev libssl-dev libarchive-dev libmicrohttpd-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libcairo2-dev libjpeg-dev pngquant ffmpeg fonts-ebgaramond fonts-dejavu-core fonts-linuxlibertine
)
test=(
  libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev libcpp-httplib-dev libsfml-dev
  nginx xvfb xauth xdotool
  dpkg-dev desktop-file-utils appstream lintian help2man clang-format
)

set_name=play list=false
for arg in "$@"; do
  case $arg in
  play | test) set_name=$arg ;;
  --list) list=true ;;
  *)
    echo "usage: $0 [play|test] [--list]" >&2
    exit 2
    ;;
  esac
done
packages=("${play[@]}")
[[ $set_name == test ]] && packages+=("${test[@]}")
if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

installed() {
  [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true) == "install ok installed" ]]
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
as_root() { "${sudo_cmd[@]}" "$@"; }

# nginx is only a program the tests run on a port of their own. Installed as Debian ships it, it starts a
# system server on port 80 and enables it at boot: a policy-rc.d keeps it from starting while it installs,
# and it is disabled and stopped afterwards. Only an nginx installed here is touched.
installing_nginx=false
[[ " ${missing[*]} " == *" nginx "* ]] && ! installed nginx-common && installing_nginx=true
policy=/usr/sbin/policy-rc.d
our_policy=false
if $installing_nginx && [[ ! -e $policy ]]; then
  printf '#!/bin/sh\n# Left by velmi tools/install-deps.sh while it installs nginx; removed after.\nexit 101\n' |
    as_root tee "$policy" >/dev/null
  as_root chmod 755 "$policy"
  our_policy=true
fi
remove_policy() { if $our_policy; then as_root rm -f "$policy"; fi; }
trap remove_policy EXIT

echo "Installing: ${missing[*]}"
as_root apt-get update
DEBIAN_FRONTEND=noninteractive as_root apt-get install -y --no-install-recommends "${missing[@]}"

if $installing_nginx; then
  if [[ -d /run/systemd/system ]]; then
    as_root systemctl disable --now nginx >/dev/null 2>&1 || true
  else
    as_root update-rc.d nginx disable >/dev/null 2>&1 || true
    as_root service nginx stop >/dev/null 2>&1 || true
  fi
  # Whatever the init system, no server of the system's is left listening.
  if pid=$(cat /run/nginx.pid 2>/dev/null) && [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
    as_root kill "$pid" || true
  fi
fi
