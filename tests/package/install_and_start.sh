#!/usr/bin/env bash
# install_and_start.sh BUILD_DIR VERSION
# Builds the Debian package from the build folder, has lintian check it, unpacks it into a scratch root as dpkg
# would install it (with the font files of the packages it depends on beside it), and checks what a player
# and their desktop see: the menu entry, the icon in every size, the software-centre entry (both through their
# validators), the manual page, the story videos, `velmi --version`, and the installed game starting headless
# from its own place, finding its assets and fonts there and keeping its saves in the player's data folder.
set -uo pipefail
build=$1 version=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmi-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Width and height of a PNG, from its header.
png_size() {
  local bytes
  bytes=($(od -An -tu1 -j16 -N8 "$1"))
  ((${#bytes[@]} == 8)) || return 1
  echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

if ! (cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1); then
  cat "$scratch/cpack.log" >&2
  echo "FAILED: cpack could not make the package" >&2
  exit 1
fi
deb=$(ls "$scratch"/package/velmi_*.deb 2>/dev/null | head -n 1)
[[ -f $deb ]] || { echo "FAILED: no velmi_*.deb was made" >&2; exit 1; }

[[ $(dpkg-deb -f "$deb" Package) == velmi ]] || fail "the package is not called velmi"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package carries version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libbox2d libcurl4 libarchive13 libavcodec libstdc++6 fonts-ebgaramond; do
  [[ $depends == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done
# The private modules are not the loader's business: no ldconfig in the maintainer scripts, no trigger.
control=$(dpkg-deb -I "$deb")
[[ $control != *postinst* && $control != *triggers* ]] || fail "the package runs ldconfig or a trigger: $control"

# Debian's checker. Its findings are printed whatever they are; an error fails the test.
if command -v lintian >/dev/null; then
  findings=$(cd "$scratch" && lintian --fail-on error --display-info "$deb" 2>&1)
  status=$?
  findings=$(grep -v 'running with root privileges' <<<"$findings" || true)
  echo "lintian on $(basename "$deb"): ${findings:-no findings}"
  ((status == 0)) || fail "lintian finds errors in the package"
else
  fail "no lintian (tools/install-deps.sh test installs it)"
fi

root=$scratch/root
dpkg -x "$deb" "$root" || { echo "FAILED: dpkg -x could not unpack $deb" >&2; exit 1; }
# The font packages it depends on, installed as dpkg would: their font files at their own places.
for package in $(tr ',' '\n' <<<"$depends" | sed -n 's/^ *\(fonts-[^ ]*\).*/\1/p'); do
  dpkg -L "$package" | grep -E '\.(otf|ttf)$' | while read -r font; do
    mkdir -p "$root$(dirname "$font")" && ln -sf "$font" "$root$font"
  done
done
game=$root/usr/games/velmi
[[ -x $game ]] || fail "no executable at /usr/games/velmi, where Debian keeps games"
[[ -f $root/usr/share/velmi/image/home/bolla.png ]] || fail "no assets under /usr/share/velmi"
for font in "$root"/usr/share/velmi/fonts/*; do
  [[ -L $font && -f $font ]] || fail "${font#$root} is not a link to a font file of a package it depends on"
done
for world in 1 2 3 4 5 6; do
  for video in video$world.mp4 video${world}_small.mp4; do
    [[ -s $root/usr/share/velmi/video/$video ]] || fail "no story video /usr/share/velmi/video/$video"
  done
done
manual=$(zcat "$root/usr/share/man/man6/velmi.6.gz" 2>/dev/null)
[[ $manual == *'.TH VELMI "6"'* && $manual == *'content\-server'* ]] || fail "no manual page velmi.6 made from --help"
[[ $(zcat "$root/usr/share/doc/velmi/changelog.gz" 2>/dev/null | head -n 1) == "velmi ($version) "* ]] ||
  fail "the changelog does not begin with version $version"
# The video decoder and the HTTP transfers are modules the game loads from its own library folder when first
# needed.
for module in video http; do
  [[ -n $(find "$root/usr/lib" -path "*/velmi/libvelmi_$module*.so" 2>/dev/null) ]] ||
    fail "no $module module under /usr/lib/.../velmi"
done

desktop=$root/usr/share/applications/it.brinelle.velmi.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
grep -qx 'Exec=velmi' "$desktop" || fail "the menu entry does not start velmi"
grep -qx 'Icon=it.brinelle.velmi' "$desktop" || fail "the menu entry names another icon"
for size in 16 32 48 64 128 256 512; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/it.brinelle.velmi.png
  [[ $(png_size "$icon" 2>/dev/null) == "${size}x${size}" ]] || fail "no ${size}x${size} icon at ${icon#$root}"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/it.brinelle.velmi.svg" 2>/dev/null ||
  fail "no scalable icon"
metainfo=$root/usr/share/metainfo/it.brinelle.velmi.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects the metainfo"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo does not name release $version"

[[ $("$game" --version) == "velmi $version" ]] || fail "velmi --version says \"$("$game" --version)\""

# The installed game started by the menu entry's command, from elsewhere, with no --assets and no --documents.
home=$scratch/home
mkdir -p "$home" "$scratch/elsewhere"
read -ra command <<<"$(sed -n 's/^Exec=//p' "$desktop")"
answers=$(cd "$scratch/elsewhere" && printf 'advance 3000\nscreenshot %s\nstate\nquit\n' "$scratch/title.png" |
  env PATH="$root/usr/games:$PATH" HOME="$home" XDG_DATA_HOME="$home/.local/share" \
    "${command[@]}" --headless --control 2>"$scratch/game.log")
state=$(sed -n 3p <<<"$answers")
[[ $state == *'"screen":"home"'* ]] || fail "the installed game did not reach the title screen"
[[ $state == *'"errors":0'* ]] || { cat "$scratch/game.log" >&2; fail "the installed game broke engine rules (missing assets?)"; }
[[ $(png_size "$scratch/title.png" 2>/dev/null) == 1280x720 ]] || fail "the installed game took no 1280x720 screenshot"
[[ $(cat "$home/.local/share/velmi/open.txt" 2>/dev/null) == true ]] || fail "the first run left no open.txt in \$XDG_DATA_HOME/velmi"
[[ $(ls "$root/usr/games") == velmi ]] || fail "the game wrote beside its executable: $(ls "$root/usr/games")"
# What it said while it played: nothing on standard error but the sound device's complaints on a machine
# without one.
[[ -z $(grep -v -e '^ALSA lib' -e 'XDG_RUNTIME_DIR' "$scratch/game.log") ]] || { cat "$scratch/game.log" >&2; fail "the installed game wrote to standard error"; }

# --documents still chooses the folder.
documents=$scratch/documents
said=$(env HOME="$home" XDG_DATA_HOME="$scratch/unused" "$game" --headless --run-ms 100 --documents "$documents" 2>/dev/null)
[[ -f $documents/open.txt ]] || fail "--documents did not take the saves"
# Play keeps standard output quiet: the analytics events go to the log in the documents folder, and to the
# console only with --verbose.
[[ -z $said ]] || fail "the game wrote to standard output in play: $said"
grep -q 'BRINELLE/APP/FIRSTOPEN' "$documents/analytics.log" || fail "no analytics log in the documents folder"
verbose=$(env HOME="$home" "$game" --headless --run-ms 100 --documents "$documents" --verbose 2>&1 >/dev/null)
[[ $verbose == *"analytics: BRINELLE/APP/REOPEN"* ]] || fail "--verbose does not show the analytics events: $verbose"
[[ ! -e $scratch/unused/velmi ]] || fail "with --documents the game still wrote to \$XDG_DATA_HOME"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the package installs, validates and starts"
