#!/usr/bin/env bash
# Creates (once) the demo database, an embedded Firebird file, at the path given.
set -euo pipefail
target=$1
[[ -f $target ]] && exit 0
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$(dirname "$target")"
tmp="$target.creating"
rm -f "$tmp"
# isql reads the script as UTF-8; the path may hold blanks and non-ASCII letters.
# Dialect 1 warns at every DATE column; show isql's output only when it fails.
if ! out=$({
  printf "set sql dialect 1;\n"
  printf "create database '%s' page_size 8192 default character set ISO8859_1;\n" "${tmp//\'/\'\'}"
  cat "$here/demo.sql"
} | LC_ALL=C.UTF-8 isql-fb -q -bail -ch UTF8 2>&1); then
  printf '%s\n' "$out" >&2
  rm -f "$tmp"
  exit 1
fi
mv "$tmp" "$target"
echo "Demo database: $target"
