#!/usr/bin/env bash
# Builds Qt (qtbase: Core, Gui, Widgets and their Windows plugins) for Windows
# with mingw-w64, from Debian's source package of the very Qt version that the
# Linux build uses, and installs it into a cache folder outside the work tree.
# A second call finds the finished build there and returns at once.
#
#   scripts/windows/build-qt.sh [x86_64|i686]     prints the Qt prefix
#   scripts/windows/build-qt.sh ARCH --cached     the prefix if that Qt is built, else status 1
#
# DK_WINDOWS_CACHE (default /var/cache/datumkontroll-windows) holds the
# prefixes, one per architecture and Qt version. Needs root for apt-get.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
arch=${1:-x86_64}
# shellcheck source=arch.sh
source "$root/scripts/windows/arch.sh"
windows_arch "$arch" || exit 2

version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [[ -z $version ]]; then
  echo "build-qt.sh: qt6-base-dev is not installed; run scripts/install-deps.sh first" >&2
  exit 2
fi
# Only what the program uses: no SQL, network, D-Bus, printing, XML,
# concurrency or test library; the bundled third-party libraries, never the
# host's. Debian's source leaves out wintab.h, hence no tablet events. OpenGL
# stays on (dynamic, as Qt's default on Windows), and so does Direct2D: the
# Windows platform plugin of this version needs the first, and without the
# second its DirectWrite font database is left out of Qt Gui while the plugin
# still links against it.
features=(
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_testlib=OFF -DFEATURE_tabletevent=OFF
  -DFEATURE_icu=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
  -DFEATURE_system_textmarkdownreader=OFF
)
# The prefix's name carries a digest of the features and the toolchain file,
# so that changing either builds anew instead of reusing a different Qt.
digest=$( (printf '%s\n' "${features[@]}"; cat "$root/cmake/mingw-w64.cmake") | sha256sum | cut -c1-8)
cache=${DK_WINDOWS_CACHE:-/var/cache/datumkontroll-windows}
prefix=$cache/qt-$version-$arch-$digest
if [[ ${2:-} == --cached ]]; then
  [[ -f $prefix/.complete ]] && echo "$prefix"
  [[ -f $prefix/.complete ]]
  exit
fi
# shellcheck source=cache.sh
source "$root/scripts/windows/cache.sh"
reuse_or_lock "$prefix" "$cache/qt-$arch.lock"

started=$SECONDS
work=$cache/work-$version-$arch
# A build that was cut off (the machine stopped, the session ended) goes on
# where it stopped, if it was configured the same way: half an hour of
# compiling is not thrown away.
if [[ -f $work/build/build.ninja && $(cat "$work/.digest" 2>/dev/null) == "$digest" ]]; then
  echo "Qt $version for Windows ($arch): going on with the build in $work" >&2
else
rm -rf "$work" "$prefix"
mkdir -p "$work"

echo "Qt $version for Windows ($arch): fetching the source" >&2
fetch_sources "$cache" "$work" "qt6-base=$version"
src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -n 1)
[[ -n $src ]] || { echo "build-qt.sh: the source package did not unpack" >&2; exit 1; }

echo "Qt $version for Windows ($arch): configuring" >&2
echo "$digest" >"$work/.digest"
cmake -S "$src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DDK_WINDOWS_ARCH="$arch" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  "${features[@]}" \
  >"$work/configure.log" 2>&1 || { tail -n 40 "$work/configure.log" >&2; rm -f "$work/.digest"; exit 1; }
fi
echo "Qt $version for Windows ($arch): building (about half an hour on two cores)" >&2
cmake --build "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 ||
  { tail -n 20 "$work/install.log" >&2; exit 1; }
rm -rf "$work"
# The processor time beside the wall-clock time: on a shared machine the
# second says little about an idle one. `times` runs in this shell (a pipe
# or a command substitution would give a subshell's, which has no children).
times >"$cache/times-$arch"
cpu=$(tail -n 1 "$cache/times-$arch" | awk '{ print $1 " user, " $2 " system" }')
rm -f "$cache/times-$arch"
echo "$version $arch $((SECONDS - started)) s ($cpu)" >"$prefix/.complete"
echo "Qt $version for Windows ($arch): built in $((SECONDS - started)) s ($cpu)" >&2
echo "$prefix"
