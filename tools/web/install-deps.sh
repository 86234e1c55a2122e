#!/usr/bin/env bash
# Installs what the browser version needs to build and test, only when something is missing: emscripten,
# Chromium for the tests, dpkg-dev and a deb-src entry for the libraries' Debian sources.
set -euo pipefail

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
apt_get=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
need_update=0

sources=/etc/apt/sources.list.d/velmi-web-src.sources
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding Debian's source packages to apt ($sources)"
  "${sudo_cmd[@]}" tee "$sources" >/dev/null <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $(. /etc/os-release && echo "$VERSION_CODENAME") $(. /etc/os-release && echo "$VERSION_CODENAME")-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  need_update=1
fi

packages=(emscripten chromium dpkg-dev nodejs)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# A source entry without its index yet: apt-get source needs the update.
apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:' || need_update=1
if ((${#missing[@]})) || ((need_update)); then
  "${apt_get[@]}" update
fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"
fi
