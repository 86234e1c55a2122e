#!/usr/bin/env bash
# Builds the C libraries the browser version links (SDL2 and its image, font and sound libraries, FreeType, Box2D,
# libarchive) from Debian's source packages with emscripten, keeping only the parts the game uses: PNG and JPEG
# through SDL_image's own decoders, MP3 through SDL_mixer's own decoder, FreeType without its optional libraries,
# libarchive with tar alone.
#
# The result is cached outside the checkout in a folder named after the package versions and this script, so a
# second build, another worktree and CI on the same machine reuse it. Prints the folder (the install prefix) last.
# Usage: tools/web/build-libs.sh            (VELMI_WEB_CACHE overrides the cache root, VELMI_WEB_JOBS the jobs)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

cache_root=${VELMI_WEB_CACHE:-}
if [[ -z "$cache_root" ]]; then
  if [[ -w /var/cache ]]; then cache_root=/var/cache/velmi-web; else cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/velmi-web; fi
fi
jobs=${VELMI_WEB_JOBS:-6}

# Source package name and the folder its tarball unpacks to (with the version left out).
packages=(libsdl2 freetype libsdl2-image libsdl2-ttf libsdl2-mixer box2d libarchive)

versions=""
for p in "${packages[@]}"; do
  v=$(apt-cache showsrc "$p" 2>/dev/null | awk '/^Version:/ {print $2; exit}')
  if [[ -z "$v" ]]; then
    echo "build-libs: no source package $p; is the deb-src entry there (tools/web/install-deps.sh)?" >&2
    exit 1
  fi
  versions+="$p=$v;"
done
key=$( (echo "$versions"; cat "$0"; emcc --version | head -1) | sha256sum | cut -c1-16)
prefix=$cache_root/libs-$key
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

work=$cache_root/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix"
cd "$work/src"
echo "build-libs: fetching ${packages[*]}" >&2
# Unpacked with Debian's patches applied (its security fixes among them).
apt-get source "${packages[@]}" >"$work/apt-source.log" 2>&1 || {
  cat "$work/apt-source.log" >&2
  exit 1
}
src() { ls -d "$work/src/$1"-[0-9]*/ | head -1; }

cmake_lib() { # name, source folder, options... (TARGET=name in the environment builds that target alone)
  local name=$1 src=$2
  shift 2
  echo "build-libs: building $name" >&2
  emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" -j "$jobs" ${TARGET:+--target "$TARGET"} >>"$work/$name.log" 2>&1 &&
    { [[ -n ${TARGET:-} ]] || cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1; } || {
    tail -40 "$work/$name.log" >&2
    echo "build-libs: $name failed, log in $work/$name.log" >&2
    exit 1
  }
}

cmake_lib sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_PTHREADS=OFF
cmake_lib freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_lib sdl2-image "$(src libsdl2-image)" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_JPG_SAVE=OFF
cmake_lib sdl2-ttf "$(src libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
cmake_lib sdl2-mixer "$(src libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_WAVPACK=OFF
cmake_lib box2d "$(src box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
# libarchive's cmake looks for every optional library; tar needs none of them. It always makes a shared
# library too, which emscripten makes static under the same name, so the static one is renamed and built
# alone.
sed -i 's/^  SET_TARGET_PROPERTIES(archive_static PROPERTIES OUTPUT_NAME archive)/  # named apart/' \
  "$(src libarchive)/libarchive/CMakeLists.txt"
TARGET=archive_static cmake_lib libarchive "$(src libarchive)" -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
  -DENABLE_TEST=OFF -DENABLE_ZLIB=OFF -DENABLE_BZip2=OFF -DENABLE_LZMA=OFF -DENABLE_LZ4=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_LZO=OFF -DENABLE_LIBB2=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF -DENABLE_ICONV=OFF \
  -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_WERROR=OFF
cp "$work/build-libarchive/libarchive/libarchive_static.a" "$prefix/lib/libarchive.a"
cp "$(src libarchive)/libarchive/archive.h" "$(src libarchive)/libarchive/archive_entry.h" "$prefix/include/"

echo "$versions" >"$prefix/.complete"
rm -rf "$work"
echo "$prefix"
