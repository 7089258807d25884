#!/usr/bin/env bash
# Builds the installer that carries both Windows programs, the 64-bit and the
# 32-bit one, and installs the one that can load the suite's client
# (packaging/windows/installer.nsi, PickWidth). Builds both programs first
# (scripts/windows/build.sh, and with it each one's Qt); signs as build.sh does.
#
#   scripts/windows/build-dual.sh
#   -> build-dual/datumkontroll-<version>-windows-setup.exe
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=${DK_WINDOWS_DUAL_DIR:-$root/build-dual}

# Each width's program folder, signed where the settings say so
# (scripts/windows/sign.sh), below this installer's own folder.
mapfile -t win64 < <(DK_WINDOWS_BUILD_DIR=${DK_WINDOWS_BUILD_DIR_64:-$root/build-win64} DK_WINDOWS_NO_INSTALLER=1 \
  DK_WINDOWS_PACKAGE_DIR=$out/win64 bash "$root/scripts/windows/build.sh" x86_64)
mapfile -t win32 < <(DK_WINDOWS_BUILD_DIR=${DK_WINDOWS_BUILD_DIR_32:-$root/build-win32} DK_WINDOWS_NO_INSTALLER=1 \
  DK_WINDOWS_PACKAGE_DIR=$out/win32 bash "$root/scripts/windows/build.sh" i686)
[[ ${#win64[@]} -eq 1 && ${#win32[@]} -eq 1 ]] || { echo "build-dual.sh: a build failed" >&2; exit 1; }
# Each build's program folder, as its zip holds it.
folder_of() { echo "$(dirname "$1")/stage/$(basename "$1" .zip)"; }
folder64=$(folder_of "${win64[0]}")
folder32=$(folder_of "${win32[0]}")

# shellcheck source=nsis_lists.sh
source "$root/scripts/windows/nsis_lists.sh"
mkdir -p "$out/nsis"
nsis_lists "$folder64" "$out/nsis" -64
nsis_lists "$folder32" "$out/nsis" -32
# shellcheck source=sign.sh
source "$root/scripts/windows/sign.sh"
nsis_signing "The installer for both widths"
version=$(sed -n 's/^project(datumkontroll VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
setup=$out/datumkontroll-$version-windows-setup.exe
makensis -V2 -NOCD \
  -DVERSION="$version" -DBITS=both \
  -DSIZE_KB="$(du -sk "$folder64" | cut -f1)" -DSIZE_KB_32="$(du -sk "$folder32" | cut -f1)" \
  -DFILES_DIR="$out/nsis" -DOUTFILE="$setup" \
  -DICON="${DK_WINDOWS_BUILD_DIR_64:-$root/build-win64}/packaging/windows/datumkontroll.ico" "${nsis_sign[@]}" \
  "$root/packaging/windows/installer.nsi" >&2
echo "$setup"
