#!/usr/bin/env bash
# Signing (scripts/windows/sign.sh): with a certificate that this test makes
# and throws away, the build signs every program file of the zip, the
# installer and the uninstaller that the installer writes, each signature
# good for osslsigncode verify against that certificate, and the signed
# programs still run; the password shows nowhere in the build's output.
# Without the settings the build says that it is unsigned, and is.
#
#   signing_test.sh BUILD_DIR ARCH [both]     (WINEPREFIX set to a prepared prefix)
#
# BUILD_DIR is the Windows build folder of ARCH (scripts/windows/build.sh);
# "both" signs the installer for both widths instead
# (scripts/windows/build-dual.sh), with both build folders in their usual
# places.
set -uo pipefail
build=$1
arch=$2
kind=${3:-one}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
unset WINEPATH DISPLAY
# shellcheck source=../../scripts/windows/arch.sh
source "$root/scripts/windows/arch.sh"
# shellcheck source=installer_support.sh
source "$root/tests/windows/installer_support.sh"
# shellcheck source=outcomes.sh
source "$root/tests/windows/outcomes.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The throwaway certificate, for code signing, and its PKCS #12 file.
password="kasta-$RANDOM-$RANDOM-bort"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Datumkontroll test" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout "$scratch/key.pem" -out "$scratch/cert.pem" >/dev/null 2>&1 ||
  fail "the throwaway certificate" "openssl made none"
DK_SIGN_PASSWORD=$password openssl pkcs12 -export -inkey "$scratch/key.pem" -in "$scratch/cert.pem" \
  -out "$scratch/cert.p12" -passout env:DK_SIGN_PASSWORD >/dev/null 2>&1 ||
  fail "the throwaway certificate" "no PKCS #12 file"

# verified NAME FILE: whether FILE carries a good signature by the certificate.
verified() {
  local out
  out=$(osslsigncode verify -CAfile "$scratch/cert.pem" -in "$2" 2>&1)
  if [[ $? -eq 0 && $out == *"Signature verification: ok"* ]]; then
    pass "$1"
  else
    fail "$1" "$(echo "$out" | grep -i -m 2 -e error -e fail -e 'no signature')"
  fi
}
# every_program_file WHAT FOLDER: each executable and library below FOLDER verified.
every_program_file() {
  local files=() file unsigned=()
  mapfile -d '' files < <(find "$2" -type f \( -iname '*.exe' -o -iname '*.com' -o -iname '*.dll' \) -print0)
  for file in "${files[@]}"; do
    osslsigncode verify -CAfile "$scratch/cert.pem" -in "$file" >/dev/null 2>&1 || unsigned+=("${file#"$2"/}")
  done
  if [[ ${#files[@]} -gt 0 && ${#unsigned[@]} -eq 0 ]]; then
    pass "$1: all ${#files[@]} program files signed"
  else
    fail "$1: every program file signed" "${#files[@]} files, unsigned: ${unsigned[*]:0:5}"
  fi
}

signed=$scratch/signed
if [[ $kind == both ]]; then
  setup=$(env -u DK_WINDOWS_FBCLIENT DK_WINDOWS_DUAL_DIR="$signed" DK_SIGN_PKCS12="$scratch/cert.p12" \
    DK_SIGN_PASSWORD="$password" bash "$root/scripts/windows/build-dual.sh" 2>"$scratch/build.log")
  for width in 64 32; do
    mkdir -p "$scratch/zip$width"
    unzip -q "$signed"/win$width/datumkontroll-*-win$width.zip -d "$scratch/zip$width"
    every_program_file "the $width-bit zip for both widths" "$scratch/zip$width"
  done
else
  mapfile -t artefacts < <(DK_WINDOWS_BUILD_DIR=$build DK_WINDOWS_PACKAGE_DIR=$signed \
    DK_SIGN_PKCS12="$scratch/cert.p12" DK_SIGN_PASSWORD="$password" \
    bash "$root/scripts/windows/build.sh" "$arch" 2>"$scratch/build.log")
  setup=${artefacts[1]:-}
  mkdir -p "$scratch/zip"
  unzip -q "${artefacts[0]:-none}" -d "$scratch/zip" || fail "the signed build" "no zip: $(tail -n 3 "$scratch/build.log")"
  every_program_file "the zip" "$scratch/zip"
fi
[[ -f $setup ]] || fail "the signed build" "no installer: $(tail -n 3 "$scratch/build.log")"
verified "the installer" "$setup"
if grep -qF -- "$password" "$scratch/build.log"; then
  fail "the password" "it shows in the build's output"
else
  pass "the password shows nowhere in the build's output"
fi

# The uninstaller is written by the installer: installed, it is there.
windows='C:\Tovek Signerad' folder=$WINEPREFIX/drive_c/'Tovek Signerad'
make_suite "$folder"
install_silently "$setup" "$windows"
expect "the signed installer installs" "$?" 0
verified "the uninstaller the installer writes" "$folder/datumkontroll-avinstallera.exe"
contains "the signed program runs" \
  "$(cd "$folder" && timeout 120 /usr/lib/wine/wine64 ./datumkontroll.com --version 2>&1 | tr -d '\r')" "datumkontroll "
uninstall_silently "$windows" "$folder"

# Without the settings: said, and so.
if [[ $kind != both ]]; then
  mapfile -t artefacts < <(env -u DK_SIGN_PKCS12 -u DK_SIGN_PASSWORD DK_WINDOWS_BUILD_DIR="$build" \
    DK_WINDOWS_PACKAGE_DIR="$scratch/unsigned" DK_WINDOWS_NO_INSTALLER=1 \
    bash "$root/scripts/windows/build.sh" "$arch" 2>"$scratch/unsigned.log")
  contains "without the settings: the build says it is unsigned" "$(cat "$scratch/unsigned.log")" ": unsigned ("
  program=$(find "$scratch/unsigned/stage" -name datumkontroll.exe | head -n 1)
  if [[ -f $program ]] && ! osslsigncode verify -CAfile "$scratch/cert.pem" -in "$program" >/dev/null 2>&1; then
    pass "without the settings: the program is unsigned"
  else
    fail "without the settings: the program is unsigned" "${program:-no program} carries a signature"
  fi
fi

finish
