#!/usr/bin/env bash
# Builds the installer that carries both Windows programs, the 64-bit and the
# 32-bit one, and installs the one that fits the chosen folder: the width of
# the suite's gds32.dll there, or without one the width of Windows. Builds
# both programs first (scripts/windows/build.sh, and with it each one's Qt).
#
#   scripts/windows/build-dual.sh
#   -> build-dual/datumkontroll-<version>-windows-setup.exe
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=${DK_WINDOWS_DUAL_DIR:-$root/build-dual}

mapfile -t win64 < <(DK_WINDOWS_BUILD_DIR=${DK_WINDOWS_BUILD_DIR_64:-$root/build-win64} DK_WINDOWS_NO_INSTALLER=1 \
  bash "$root/scripts/windows/build.sh" x86_64)
mapfile -t win32 < <(DK_WINDOWS_BUILD_DIR=${DK_WINDOWS_BUILD_DIR_32:-$root/build-win32} DK_WINDOWS_NO_INSTALLER=1 \
  bash "$root/scripts/windows/build.sh" i686)
[[ ${#win64[@]} -eq 1 && ${#win32[@]} -eq 1 ]] || { echo "build-dual.sh: a build failed" >&2; exit 1; }
# Each build's program folder, as its zip holds it.
folder_of() { echo "$(dirname "$1")/stage/$(basename "$1" .zip)"; }
folder64=$(folder_of "${win64[0]}")
folder32=$(folder_of "${win32[0]}")

# shellcheck source=nsis_lists.sh
source "$root/scripts/windows/nsis_lists.sh"
mkdir -p "$out/nsis"
nsis_lists "$folder64" "$out/nsis/install-files-64.nsh" "$out/nsis/uninstall-files-64.nsh"
nsis_lists "$folder32" "$out/nsis/install-files-32.nsh" "$out/nsis/uninstall-files-32.nsh"
version=$(sed -n 's/^project(datumkontroll VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
setup=$out/datumkontroll-$version-windows-setup.exe
makensis -V2 -NOCD \
  -DVERSION="$version" -DBITS=both \
  -DSIZE_KB="$(du -sk "$folder64" | cut -f1)" -DSIZE_KB_32="$(du -sk "$folder32" | cut -f1)" \
  -DFILES_DIR="$out/nsis" -DOUTFILE="$setup" \
  -DICON="$(dirname "${win64[0]}")/packaging/windows/datumkontroll.ico" \
  "$root/packaging/windows/installer.nsi" >&2
echo "$setup"
