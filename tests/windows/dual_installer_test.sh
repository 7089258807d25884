#!/usr/bin/env bash
# The installer that carries both programs (scripts/windows/build-dual.sh),
# under Wine's 64-bit Windows, into suites' folders as their machines have
# them (tests/windows/installer_support.sh). It installs the program that can
# load the client the program finds first, as the program looks for it: the
# folder's gds32.dll, then its fbclient.dll, else the installed clients
# (the Firebird that the registry names in each width's view, each width's
# system folder): the 64-bit program where a 64-bit client is installed, the
# 32-bit one where only a 32-bit one is, the 64-bit one where none is;
# /BITS= goes before all that. Each time the installed program starts, and
# the uninstaller leaves the folder byte for byte as it was, whichever width
# it was, also when the entry has lost the width it recorded. The installer
# itself is a 32-bit program. Where Wine cannot run 32-bit programs (no
# wine32, or a kernel without 32-bit execution), the script says so and fails.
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
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prepare_run_line "$work"

instances='HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances'
# place WHAT FOLDER: one client where the program would find it, as a DLL's
# headers of the width named (pe_header.sh): the folder's gds32.dll or
# fbclient.dll (gds32=32, fbclient=64, ...), a Firebird installation that
# the registry names in one width's view (registry32, registry64, the
# latter with its client in bin\ as some versions have it), or a width's
# system folder (syswow64, system32).
place() {
  case $1 in
    gds32=* | fbclient=*) bash "$root/tests/windows/pe_header.sh" "${1#*=}" "$2/${1%=*}.dll" ;;
    registry32)
      mkdir -p "$drive/Firebird32"
      bash "$root/tests/windows/pe_header.sh" 32 "$drive/Firebird32/fbclient.dll"
      "$wine64" reg add "$instances" /v DefaultInstance /d 'C:\Firebird32\' /reg:32 /f >/dev/null 2>&1
      ;;
    registry64)
      mkdir -p "$drive/Firebird64/bin"
      bash "$root/tests/windows/pe_header.sh" 64 "$drive/Firebird64/bin/fbclient.dll"
      "$wine64" reg add "$instances" /v DefaultInstance /d 'C:\Firebird64\' /reg:64 /f >/dev/null 2>&1
      ;;
    syswow64) bash "$root/tests/windows/pe_header.sh" 32 "$drive/windows/syswow64/fbclient.dll" ;;
    system32) bash "$root/tests/windows/pe_header.sh" 64 "$drive/windows/system32/fbclient.dll" ;;
    *) fail "case" "no placement $1" ;;
  esac
}
# unplace: no client outside the suite's folder any more.
unplace() {
  "$wine64" reg delete "$instances" /v DefaultInstance /reg:32 /f >/dev/null 2>&1
  "$wine64" reg delete "$instances" /v DefaultInstance /reg:64 /f >/dev/null 2>&1
  rm -rf "$drive/Firebird32" "$drive/Firebird64" "$drive/windows/syswow64/fbclient.dll" \
    "$drive/windows/system32/fbclient.dll"
}

# case_ NAME EXPECTED_BITS [OPTION] [PLACEMENT...]: a suite's folder
# C:\Program Files (x86)\NAME with tovek.ini and the suite's own look-alikes
# of the program's libraries, the clients placed, the installer with the
# option (or "-" for none).
case_() {
  local name=$1 expected=$2 option=$3 what
  shift 3
  local windows="C:\\Program Files (x86)\\$name" folder="$drive/Program Files (x86)/$name"
  local loader=$wine64 want=8664 key
  [[ $expected == 32 ]] && loader=$wine32 want=14c
  key=$(uninstall_key "$windows")
  make_suite "$folder"
  for what in "$@"; do place "$what" "$folder"; done
  local before
  before=$(snapshot "$folder")

  local options=()
  [[ $option != - ]] && options=("$option")
  expect "$name: installer status" "$(install_status "$setup" "$windows" "${options[@]}")" 0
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
    # The width was asked for against the folder's client: the program says so.
    if [[ $option == /BITS=* && -f $folder/gds32.dll ]]; then
      contains "$name: the program names the folder's gds32.dll as of the other width" "$out" "bibliotek, men programmet är"
    elif [[ $out == *bitars* ]]; then
      fail "$name: no width complaint about the client it finds" "$out"
    fi
  fi

  uninstall_silently "$windows" "$folder"
  expect "$name: the uninstaller leaves the folder as it was" "$(diff <(echo "$before") <(snapshot "$folder"))" ""
  "$wine64" reg query "$key" >/dev/null 2>&1
  [[ $? -ne 0 ]] && pass "$name: the uninstall entry is gone" || fail "$name: the uninstall entry is gone" "still there"
  unplace
}

#     name                      width option     clients
case_ "Tovek Utan Åäö"          64    -
case_ "Tovek 32 Åäö"            32    -          gds32=32
case_ "Tovek 64 Åäö"            64    -          gds32=64
case_ "Tovek fbclient 32"       32    -          fbclient=32
case_ "Tovek fbclient 64"       64    -          fbclient=64 syswow64
case_ "Tovek Firebird 32"       32    -          registry32
case_ "Tovek SysWOW64"          32    -          syswow64
case_ "Tovek Firebird 64"       64    -          registry64 syswow64
case_ "Tovek System32"          64    -          system32 registry32
case_ "Tovek Begärd 32"         32    /BITS=32
case_ "Tovek Begärd 64"         64    /BITS=64   gds32=32

# A width that is no width, refused before anything changes.
folder="$drive/Program Files (x86)/Tovek Fel"
make_suite "$folder"
before=$(snapshot "$folder")
expect "/BITS=16: refused" "$(install_status "$setup" 'C:\Program Files (x86)\Tovek Fel' /BITS=16)" 2
expect "/BITS=16: nothing changed" "$(diff <(echo "$before") <(snapshot "$folder"))" ""

# An entry that has lost the width it recorded: the uninstaller takes away
# the files of both widths' lists, so those of the 32-bit program too.
windows='C:\Program Files (x86)\Tovek Utan bredd' folder="$drive/Program Files (x86)/Tovek Utan bredd"
make_suite "$folder"
place gds32=32 "$folder"
before=$(snapshot "$folder")
install_silently "$setup" "$windows"
expect "without the recorded width: the 32-bit program installed" \
  "$(machine "$folder/datumkontroll/datumkontroll.dll")" 14c
"$wine64" reg delete "$(uninstall_key "$windows")" /v Bits /f >/dev/null 2>&1
uninstall_silently "$windows" "$folder"
expect "without the recorded width: the uninstaller leaves the folder as it was" \
  "$(diff <(echo "$before") <(snapshot "$folder"))" ""

finish
