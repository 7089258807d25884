#!/usr/bin/env bash
# Installs the Debian packages that the Windows build and its tests need, only
# those that are missing: the mingw-w64 cross compilers, the host's Qt tools
# (moc, rcc, uic for the cross build), NSIS, groff (the manual page as
# text), osslsigncode (and openssl, for the signing test's certificate),
# Wine and a display for it; for
# the Windows Firebird client (build-fbclient.sh) Debian's zlib for MinGW,
# ICU's headers, and the host's gpre with an embedded engine.
set -euo pipefail
packages=(
  cmake ninja-build make dpkg-dev
  g++-mingw-w64-x86-64-posix
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgtest-dev firebird-dev
  libz-mingw-w64-dev libicu-dev firebird3.0-utils firebird3.0-server-core
  nsis zip unzip icoutils librsvg2-bin groff-base osslsigncode openssl
  wine wine64 fonts-wine xvfb xauth xdotool imagemagick locales python3 iproute2
)
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
# The 32-bit build: its compilers, and Wine's loader for 32-bit programs,
# which is an i386 package: the machine must take that architecture first.
if [[ ${DK_WITH_I686:-0} == 1 ]]; then
  packages+=(g++-mingw-w64-i686-posix wine32:i386)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# Where the kernel does not execute 32-bit programs, the emulator runs them.
if [[ ${DK_WITH_I686:-0} == 1 ]]; then
  bash "$(dirname "${BASH_SOURCE[0]}")/enable-i386.sh"
fi
# Wine takes the user's regional settings from the C library's locale, which
# must exist for that, and so does its conversion of file names with å ä ö:
# the tests run the program with Swedish formats, and with American ones to
# compare its log with the Linux program's.
for name in sv_SE en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$name\.utf-\?8\$"; then
    "${sudo[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8"
  fi
done
