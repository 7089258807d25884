#!/usr/bin/env bash
# Builds the program and the other files of its Debian package in build/ (or
# $DK_BUILD_DIR), makes the package with CPack and writes it into OUTPUT_DIR
# (default: build/package/) as datumkontroll_<version>_<arch>.deb; prints
# the package's path, and only that, on standard output.
# Usage: scripts/package.sh [OUTPUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DK_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$build/package}")

bash "$root/scripts/build.sh" datumkontroll package_files >&2
config=$build/CPackConfig.cmake
if [[ ! -f $config ]]; then
  echo "package.sh: $config is missing: the packaging tools are not installed" \
       "(run scripts/install-deps.sh, then remove $build/CMakeCache.txt)" >&2
  exit 1
fi

# Time stamps in the package from the last commit, so that the same commit
# gives the same package.
if [[ -z ${SOURCE_DATE_EPOCH:-} ]] && epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$epoch
fi

# CPack stages its files beside the package; they stay in the build folder.
work=$build/cpack
rm -rf "$work"
mkdir -p "$work" "$out"
if ! log=$(cpack --config "$config" -G DEB -B "$work" 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
shopt -s nullglob
debs=("$work"/*.deb)
if [[ ${#debs[@]} -ne 1 ]]; then
  printf '%s\n' "$log" >&2
  echo "package.sh: expected one package from cpack, found ${#debs[@]}" >&2
  exit 1
fi
target=$out/$(basename "${debs[0]}")
mv -f "${debs[0]}" "$target"
printf '%s\n' "$target"
