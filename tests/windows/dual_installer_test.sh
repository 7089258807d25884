#!/usr/bin/env bash
# The installer that carries both programs (scripts/windows/build-dual.sh),
# under Wine's 64-bit Windows, into suites' folders as their machines have
# them (tests/windows/installer_support.sh): into a folder without gds32.dll
# it puts the 64-bit program and says why, beside a 32-bit gds32.dll the
# 32-bit one, beside a 64-bit gds32.dll the 64-bit one; each time the
# installed program starts, and the uninstaller leaves the folder byte for
# byte as it was, whichever width it was. The installer itself is a 32-bit
# program. Where Wine cannot run 32-bit programs (no wine32, or a kernel
# without 32-bit execution), the script says so and fails.
#
#   dual_installer_test.sh SETUP_EXE     (WINEPREFIX set to a prepared 64-bit prefix)
set -uo pipefail
setup=$1
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
unset WINEPATH DISPLAY
# shellcheck source=../../scripts/windows/arch.sh
source "$root/scripts/windows/arch.sh"
wine32=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64
drive=$WINEPREFIX/drive_c
# shellcheck source=installer_support.sh
source "$root/tests/windows/installer_support.sh"
# shellcheck source=pe_machine.sh
source "$root/tests/windows/pe_machine.sh"
# shellcheck source=outcomes.sh
source "$root/tests/windows/outcomes.sh"

# case NAME GDS32_BITS EXPECTED_BITS: a suite's folder C:\Program Files
# (x86)\NAME with tovek.ini and the suite's own look-alikes of the program's
# libraries, and unless GDS32_BITS is "none" a gds32.dll of that width.
case_() {
  local name=$1 gds32=$2 expected=$3
  local windows="C:\\Program Files (x86)\\$name" folder="$drive/Program Files (x86)/$name"
  local loader=$wine64 want=8664 key
  [[ $expected == 32 ]] && loader=$wine32 want=14c
  key=$(uninstall_key "$windows")
  make_suite "$folder"
  [[ $gds32 == none ]] || bash "$root/tests/windows/pe_header.sh" "$gds32" "$folder/gds32.dll"
  local before
  before=$(snapshot "$folder")

  local log
  log=$(install_silently "$setup" "$windows" 2>&1)
  expect "$name: installer status" "$?" 0
  expect "$name: the $expected-bit program" "$(machine "$folder/datumkontroll/datumkontroll.dll")" "$want"
  expect "$name: its launchers" "$(machine "$folder/datumkontroll.com")" "$want"
  contains "$name: the uninstall entry records the width" \
    "$("$wine64" reg query "$key" /v Bits 2>/dev/null | tr -d '\r')" "$(printf '0x%x' "$expected")"
  local out
  if [[ $expected == 32 ]] && ! runs_32bit_programs; then
    fail "$name: the installed program" "Wine cannot run 32-bit programs here"
  else
    out=$(cd "$folder" && timeout 120 "$loader" ./datumkontroll.com --version 2>&1 | tr -d '\r')
    contains "$name: the installed program starts" "$out" "datumkontroll "
    out=$(cd "$folder" && timeout 120 "$loader" ./datumkontroll.com --check 2>&1 | tr -d '\r')
    contains "$name: the installed program looks for the suite's client" "$out" "Can't load library gds32.dll"
    if [[ $gds32 != none && $out == *bitars* ]]; then
      fail "$name: no width complaint about the folder's gds32.dll" "$out"
    fi
  fi

  uninstall_silently "$windows" "$folder"
  expect "$name: the uninstaller leaves the folder as it was" "$(diff <(echo "$before") <(snapshot "$folder"))" ""
  "$wine64" reg query "$key" >/dev/null 2>&1
  [[ $? -ne 0 ]] && pass "$name: the uninstall entry is gone" || fail "$name: the uninstall entry is gone" "still there"
}

case_ "Tovek Utan Åäö" none 64
case_ "Tovek 32 Åäö" 32 32
case_ "Tovek 64 Åäö" 64 64

finish
