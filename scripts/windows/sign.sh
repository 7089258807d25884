#!/usr/bin/env bash
# Signs Windows files in place (Authenticode, with Debian's osslsigncode), with
# the certificate that these settings name; neither the certificate nor its
# password is ever part of the project:
#   DK_SIGN_PKCS12         the certificate, its key and its chain as one
#                          PKCS #12 file (.pfx, .p12)
#   DK_SIGN_PASSWORD       that file's password, from the environment (it
#                          reaches osslsigncode through a pipe, never on a
#                          command line that other users could read)
#   DK_SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamping service, so
#                          that the signatures stay valid after the
#                          certificate expires
#
#   scripts/windows/sign.sh FILE...
#
# Sourced (by build.sh and build-dual.sh): signing_wanted tells whether
# DK_SIGN_PKCS12 is set, sign_files FILE... signs, and nsis_signing sets
# nsis_sign to makensis's definition that signs the installer and its
# uninstaller, or says that the build is unsigned.

signing_wanted() { [[ -n ${DK_SIGN_PKCS12:-} ]]; }

sign_files() {
  if [[ ! -r ${DK_SIGN_PKCS12:-} ]]; then
    echo "sign.sh: DK_SIGN_PKCS12 names no readable file (${DK_SIGN_PKCS12:-not set})" >&2
    return 2
  fi
  local timestamp=()
  [[ -n ${DK_SIGN_TIMESTAMP_URL:-} ]] && timestamp=(-ts "$DK_SIGN_TIMESTAMP_URL")
  local file
  for file in "$@"; do
    rm -f "$file.signed"
    osslsigncode sign -pkcs12 "$DK_SIGN_PKCS12" -readpass <(printf '%s' "${DK_SIGN_PASSWORD:-}") \
      -h sha256 -n Datumkontroll "${timestamp[@]}" -in "$file" -out "$file.signed" >/dev/null ||
      { rm -f "$file.signed"; echo "sign.sh: $file could not be signed" >&2; return 1; }
    chmod --reference="$file" "$file.signed"
    mv "$file.signed" "$file"
  done
}

# nsis_signing NAME: nsis_sign=(-DSIGN=...) where the files are signed, else
# empty and "NAME: unsigned" on standard error.
nsis_signing() {
  nsis_sign=()
  if signing_wanted; then
    nsis_sign=("-DSIGN=bash \"${BASH_SOURCE[0]}\"")
  else
    echo "$1: unsigned (DK_SIGN_PKCS12 names no certificate; scripts/windows/sign.sh)" >&2
  fi
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  sign_files "$@"
fi
