#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# only those that are missing. Needs root (or sudo) on Debian 12.
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang-format
  qt6-base-dev libgl-dev
  libgtest-dev
  firebird-dev libfbclient2 firebird3.0-server firebird3.0-utils
  fonts-liberation qt6-translations-l10n
  xvfb xauth
  # the Debian package (icons, dependencies) and its checks
  librsvg2-bin dpkg-dev file lintian desktop-file-utils appstream man-db
)
if [[ ${DK_WITH_FUZZING:-0} == 1 ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
