#!/usr/bin/env bash
# Builds the Windows program from this tree: Qt for Windows first (once,
# cached, scripts/windows/build-qt.sh), then the program and its tests in
# build-win64/ (build-win32/ for i686), the program folder in
# build-win64/stage/, and from it the zip and the installer:
#
#   scripts/windows/build.sh [x86_64|i686]
#   -> build-win64/datumkontroll-<version>-win64.zip
#      build-win64/datumkontroll-<version>-win64-setup.exe
#
# DK_WINDOWS_NO_INSTALLER=1 leaves the installer out (and prints only the
# zip): the installer for both widths (build-dual.sh) needs only the folders.
# DK_WINDOWS_PACKAGE_DIR puts the program folder, the zip and the installer
# elsewhere than the build folder. Where DK_SIGN_PKCS12 names a certificate
# (scripts/windows/sign.sh), every program file, the installer and its
# uninstaller are signed with it; without it the build says it is unsigned.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
arch=${1:-x86_64}
# shellcheck source=arch.sh
source "$root/scripts/windows/arch.sh"
windows_arch "$arch" || exit 2
# shellcheck source=../stage.sh
source "$root/scripts/stage.sh"
stage_prefix="windows "

[[ $arch == i686 ]] && export DK_WITH_I686=1
stage "packages" bash "$root/scripts/windows/install-deps.sh"
qt=$(bash "$root/scripts/windows/build-qt.sh" "$arch")
echo "Qt for Windows: $qt ($(cut -d' ' -f3- "$qt/.complete" 2>/dev/null) to build)" >&2

build=${DK_WINDOWS_BUILD_DIR:-$root/build-win$bits}
# A build made against another Qt prefix starts over.
if [[ -f $build/CMakeCache.txt ]] && ! grep -qxF "DK_QT_WINDOWS_PREFIX:PATH=$qt" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DDK_WINDOWS_ARCH="$arch" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$qt" -DCMAKE_FIND_ROOT_PATH="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DDK_QT_WINDOWS_PREFIX="$qt" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >&2
fi
# The database tests need the Windows Firebird client
# (scripts/windows/build-fbclient.sh); scripts/windows/test.sh names it.
if [[ -n ${DK_WINDOWS_FBCLIENT:-} ]] &&
  ! grep -qxF "DK_WINDOWS_FBCLIENT:PATH=$DK_WINDOWS_FBCLIENT" "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -DDK_WINDOWS_FBCLIENT="$DK_WINDOWS_FBCLIENT" >&2
fi
stage "build" cmake --build "$build" -j"$(nproc)" >&2

version=$(sed -n 's/^project(datumkontroll VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=datumkontroll-$version-win$bits
out=${DK_WINDOWS_PACKAGE_DIR:-$build}
mkdir -p "$out"
rm -rf "$out/stage"
cmake --install "$build" --prefix "$out/stage/$name" >/dev/null

# shellcheck source=sign.sh
source "$root/scripts/windows/sign.sh"
if signing_wanted; then
  mapfile -d '' programs < <(find "$out/stage" -type f \( -iname '*.exe' -o -iname '*.com' -o -iname '*.dll' \) -print0)
  stage "signing" sign_files "${programs[@]}"
fi
nsis_signing "Datumkontroll $version for Windows ($bits-bit)"

# Every file of the zip gets the time of the last commit, so that two builds
# of one tree give the same archive.
stamp=$(git -C "$root" log -1 --format=%cd --date=format:%Y%m%d%H%M.%S 2>/dev/null || echo 202601010000)
find "$out/stage" -exec touch -h -t "$stamp" {} +
rm -f "$out/$name.zip"
(cd "$out/stage" && find "$name" -print | LC_ALL=C sort | zip -q -X -D "$out/$name.zip" -@)

if [[ ${DK_WINDOWS_NO_INSTALLER:-0} == 1 ]]; then
  echo "$out/$name.zip"
  exit 0
fi
# shellcheck source=nsis_lists.sh
source "$root/scripts/windows/nsis_lists.sh"
nsis=$out/nsis
mkdir -p "$nsis"
nsis_lists "$out/stage/$name" "$nsis"
size_kb=$(du -sk "$out/stage/$name" | cut -f1)
stage "installer" makensis -V2 -NOCD \
  -DVERSION="$version" -DBITS="$bits" -DSIZE_KB="$size_kb" \
  -DFILES_DIR="$nsis" -DOUTFILE="$out/$name-setup.exe" \
  -DICON="$build/packaging/windows/datumkontroll.ico" "${nsis_sign[@]}" \
  "$root/packaging/windows/installer.nsi" >&2
echo "$out/$name.zip"
echo "$out/$name-setup.exe"
