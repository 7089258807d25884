#!/usr/bin/env bash
# The manual page as a text file for Windows, which has no man: laid out by
# groff as man lays it out on a terminal, without bold or underlining, the
# hyphens it breaks words with as plain ones, CR LF, in UTF-8 behind a
# byte-order mark so that every Notepad reads it as UTF-8.
#
#   manual_text.sh GROFF PAGE OUTPUT
set -euo pipefail
groff=$1 page=$2 output=$3
text=$(LC_ALL=C.UTF-8 "$groff" -man -Tutf8 -P-cbou -ww "$page" 2>"$output.warnings")
if [[ -s $output.warnings ]]; then
  cat "$output.warnings" >&2
  rm -f "$output.warnings"
  exit 1
fi
rm -f "$output.warnings"
{
  printf '\357\273\277'
  sed -e 's/‐/-/g' -e 's/$/\r/' <<<"$text"
} >"$output.part"
mv "$output.part" "$output"
