#!/usr/bin/env bash
# Builds the Windows program (scripts/windows/build.sh) and tests it under
# Wine: the test programs that need no database, then the program itself,
# its zip and its installer (tests/windows/program_test.sh). Each stage says
# how long it took. A fresh Wine prefix in build-win64/wine each time.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
started=$SECONDS
stage() {
  local name=$1 begun=$SECONDS
  shift
  "$@"
  echo "== windows $name: $((SECONDS - begun)) s"
}

mapfile -t artefacts < <(bash "$root/scripts/windows/build.sh" x86_64)
[[ ${#artefacts[@]} -eq 2 ]] || { echo "windows build failed" >&2; exit 1; }
build=$root/build-win64
qt=$(bash "$root/scripts/windows/build-qt.sh" x86_64)

export WINEPREFIX=$build/wine
# Wine writes menus, icons and caches below the home folder: a scratch one,
# new each time like the prefix, keeps the caller's clean and every run alike.
export HOME=$build/wine-home
export WINEARCH=win64
export WINEDEBUG=-all
# No .NET or browser engine to offer to download: there is no network. No
# menu entries for the installer's shortcut in the caller's own desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
export LANG=sv_SE.UTF-8 LC_ALL=sv_SE.UTF-8
unset DISPLAY
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPATH="Z:${qt//\//\\}\\bin;Z:${runtime//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib"
prepare_prefix() {
  rm -rf "$WINEPREFIX" "$HOME"
  mkdir -p "$HOME"
  /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
}
stage "wine prefix" prepare_prefix

stage "unit tests under wine" ctest --test-dir "$build" --output-on-failure
stage "program tests under wine" bash "$root/tests/windows/program_test.sh" "${artefacts[0]}" "${artefacts[1]}"
/usr/lib/wine/wineserver -k || true
echo "== windows all: $((SECONDS - started)) s"
