#!/usr/bin/env bash
# The installer and its uninstaller under Wine, where they meet a suite's
# folder as it may be on a real machine (program_test.sh has the plain
# installation, upgrade and removal):
# - the suite found in Program Files (x86) in a prefix made without Wine's
#   32-bit part (the prefix of scripts/windows/test.sh has it where Debian's
#   wine32 is installed, and program_test.sh finds the suite there);
# - one Start-menu shortcut for each folder, also for folders that end alike;
# - /BITS= of the other width refused by an installer of one width;
# - an upgrade that runs nothing from the folder (its uninstaller replaced by
#   another program), with and without the older version's list of files;
# - a folder that ordinary users may change, told in the log;
# - a copy of the program running from the folder: both refuse, with status
#   2, and change nothing;
# - a file in use: put in place or removed when Windows restarts (Wine's
#   wineboot -r does what a restart does), the exit status 3010.
#
#   installer_test.sh ZIP SETUP_EXE     (WINEPREFIX set to a prepared prefix)
set -uo pipefail
zip=$1
setup=$2
unset WINEPATH DISPLAY
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/windows/arch.sh
source "$root/scripts/windows/arch.sh"
windows_arch "$(arch_of_name "$zip")"
# shellcheck source=../../scripts/windows/wine_prefix.sh
source "$root/scripts/windows/wine_prefix.sh"
# shellcheck source=installer_support.sh
source "$root/tests/windows/installer_support.sh"
# shellcheck source=outcomes.sh
source "$root/tests/windows/outcomes.sh"
work=$(mktemp -d)
xvfb_pid=
background=()
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  local pid
  for pid in "${background[@]}"; do kill "$pid" 2>/dev/null; done
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

prepare_run_line "$work"
for helper in hold_file planted_program; do
  x86_64-w64-mingw32-gcc -municode -O2 -Wall -o "$work/$helper.exe" "$root/tests/windows/$helper.c" ||
    fail "the helper $helper" "it does not build"
done
unzip -q "$zip" -d "$work/zip"
folder=$(find "$work/zip" -mindepth 1 -maxdepth 1 -type d)
icon=$(dirname "$setup")/packaging/windows/datumkontroll.ico
drive=$WINEPREFIX/drive_c
# log FOLDER: the installation's log in that folder, as text.
log() { iconv -f UTF-16 -t UTF-8 "$1/datumkontroll/installation.log" 2>/dev/null | tr -d '\r'; }
pending() {
  /usr/lib/wine/wine64 reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
    /v PendingFileRenameOperations 2>/dev/null | tr -d '\r'
}

# --- the default folder where Wine has no 32-bit part -----------------------
if [[ $bits == 64 ]]; then
  main_prefix=$WINEPREFIX main_home=$HOME
  wine_settings "$work/no32/wine" "$work/no32/home"
  if make_prefix_without_32bit "$work/no32/loader"; then
    /usr/lib/wine/wine64 reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v ProgramFilesDir /reg:32 \
      >/dev/null 2>&1 && fail "a prefix without 32-bit Wine" "its registry's 32-bit view names Program Files all the same"
    make_suite "$(suite_folder)"
    install_silently "$setup"
    if [[ -f $(suite_folder)/datumkontroll.exe ]]; then
      pass "without 32-bit Wine: the default folder is the suite's in Program Files (x86)"
    else
      fail "without 32-bit Wine: the default folder is the suite's in Program Files (x86)" \
        "installed in: $(cd "$WINEPREFIX/drive_c" && find . -name datumkontroll.exe)"
    fi
  else
    fail "a prefix without 32-bit Wine" "not made"
  fi
  /usr/lib/wine/wineserver -k
  export WINEPREFIX=$main_prefix HOME=$main_home
else
  echo "(a 32-bit installer runs only where Wine has its 32-bit part: the prefix without it is the 64-bit installer's case)"
fi

# The window program serves as the copy that runs, on a virtual screen.
# shellcheck source=virtual_screen.sh
source "$root/tests/windows/virtual_screen.sh"
start_virtual_screen "$work"

# --- a shortcut for each folder ----------------------------------------------
first_windows='C:\Program Files (x86)\Tovek' first=$drive/'Program Files (x86)/Tovek'
second_windows='C:\Tovek' second=$drive/Tovek
make_suite "$first"
make_suite "$second"
install_silently "$setup" "$first_windows"
install_silently "$setup" "$second_windows"
first_shortcut=$(all_users_shortcut "$first_windows")
second_shortcut=$(all_users_shortcut "$second_windows")
[[ -f $first_shortcut && -f $second_shortcut && $first_shortcut != "$second_shortcut" ]] &&
  pass "two folders that end alike: a shortcut each" ||
  fail "two folders that end alike: a shortcut each" \
    "$(ls "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs" | grep Datumkontroll | tr '\n' ' ')"
uninstall_silently "$second_windows" "$second"
[[ -f $first_shortcut ]] && pass "uninstalling the second: the first one's shortcut stays" ||
  fail "uninstalling the second: the first one's shortcut stays" "gone"
uninstall_silently "$first_windows" "$first"

# This installer carries one width only: the other one asked for is refused
# before anything changes.
other=$((96 - bits))
expect "/BITS=$other: refused" "$(install_status "$setup" "$first_windows" "/BITS=$other")" 2
[[ ! -e $first/datumkontroll.exe ]] && pass "/BITS=$other: nothing installed" ||
  fail "/BITS=$other: nothing installed" "the program is there"
expect "/BITS=$bits: installed" "$(install_status "$setup" "$first_windows" "/BITS=$bits")" 0
uninstall_silently "$first_windows" "$first"

# --- an upgrade that runs nothing from the folder ----------------------------
suite_windows='C:\Tovek Åäö' suite=$drive/'Tovek Åäö'
make_suite "$suite"
before=$(snapshot "$suite")
if [[ -f $icon ]] && older_installer "$folder" "$work/old" "$icon"; then
  for recorded in yes no; do
    install_silently "$work/old/old-setup.exe" "$suite_windows"
    key=$(uninstall_key "$suite_windows")
    what="an upgrade over a version with its list of files"
    if [[ $recorded == no ]]; then
      # As the versions before the list were.
      /usr/lib/wine/wine64 reg delete "$key\\Files" /f >/dev/null 2>&1
      what="an upgrade over a version without a list of files"
    fi
    # Anyone who may change files in the folder can put a program in the
    # place of its uninstaller.
    cp "$work/planted_program.exe" "$suite/datumkontroll-avinstallera.exe"
    expect "$what: status" "$(install_status "$setup" "$suite_windows")" 0
    [[ ! -e $suite/datumkontroll-avinstallera.exe.ran ]] && pass "$what: nothing in the folder ran" ||
      fail "$what: nothing in the folder ran" "the program in the uninstaller's place ran"
    if cmp -s "$work/planted_program.exe" "$suite/datumkontroll-avinstallera.exe"; then
      fail "$what: its own uninstaller in place" "the program in the uninstaller's place is still there"
    else
      pass "$what: its own uninstaller in place"
    fi
    if [[ $recorded == yes ]]; then
      [[ ! -e $suite/datumkontroll/gammal.txt ]] && pass "$what: the old version's own file is gone" ||
        fail "$what: the old version's own file is gone" "still there"
      contains "$what: the log says how" "$(log "$suite")" "efter dess lista över filer"
      contains "$what: the new list is recorded" \
        "$(/usr/lib/wine/wine64 reg query "$key\\Files" 2>/dev/null | tr -d '\r')" 'datumkontroll\datumkontroll.dll'
    else
      contains "$what: the log says how" "$(log "$suite")" "efter den här versionens filnamn"
      rm -f "$suite/datumkontroll/gammal.txt"
    fi
    uninstall_silently "$suite_windows" "$suite"
    rm -f "$suite/datumkontroll-avinstallera.exe.ran"
    expect "$what, uninstalled: the suite's folder as it was" "$(diff <(echo "$before") <(snapshot "$suite"))" ""
  done
else
  fail "upgrade" "no older installer (makensis, or the icon at $icon)"
fi

# --- a folder that ordinary users may change ---------------------------------
# Wine gives a folder whose Unix permissions let others write an entry for
# Everyone that allows writing.
warning="Varning: vanliga användare kan ändra filer i $suite_windows"
chmod o+w "$suite"
install_silently "$setup" "$suite_windows"
contains "a folder open to ordinary users: the log says so" "$(log "$suite")" "$warning"
chmod o-w "$suite"
install_silently "$setup" "$suite_windows"
log_text=$(log "$suite")
[[ -n $log_text && $log_text != *"$warning"* ]] && pass "a folder closed to them: no warning" ||
  fail "a folder closed to them: no warning" "${log_text:-no log}"
uninstall_silently "$suite_windows" "$suite"

# --- a copy of the program that runs -----------------------------------------
install_silently "$setup" "$suite_windows"
installed=$(snapshot "$suite")
# Started by its Windows path, as Explorer starts it (Wine names a program
# started by a relative Unix path after drive Z:).
/usr/lib/wine/wine64 "$suite_windows\\datumkontroll.exe" >/dev/null 2>&1 &
program_pid=$!
background+=("$program_pid")
for _ in $(seq 360); do
  xdotool search --onlyvisible --name '^(Kontroll|TovekExport Betalningar)$' >/dev/null 2>&1 && break
  sleep 0.5
done
expect "while the program runs: the installer's status" "$(install_status "$setup" "$suite_windows")" 2
expect "while the program runs: the installer changes nothing" "$(diff <(echo "$installed") <(snapshot "$suite"))" ""
expect "while the program runs: the uninstaller's status" "$(uninstall_status "$suite_windows")" 2
expect "while the program runs: the uninstaller changes nothing" "$(diff <(echo "$installed") <(snapshot "$suite"))" ""
kill "$program_pid" 2>/dev/null
wait "$program_pid" 2>/dev/null
/usr/lib/wine/wineserver -w

# --- a file in use -------------------------------------------------------------
held_windows="$suite_windows\\datumkontroll\\Qt6Core.dll" held=$suite/datumkontroll/Qt6Core.dll
/usr/lib/wine/wine64 "$work/hold_file.exe" "$held_windows" >"$work/held" 2>&1 &
holder_pid=$!
background+=("$holder_pid")
for _ in $(seq 120); do [[ -s $work/held ]] && break; sleep 0.5; done
contains "the file is held" "$(cat "$work/held")" "held"
expect "a file in use: the installer's status asks for a restart" "$(install_status "$setup" "$suite_windows")" 3010
contains "a file in use: the new one waits for the restart" "$(pending)" 'Qt6Core.dll.ny'
contains "a file in use: the log says so" "$(log "$suite")" "Qt6Core.dll används"
expect "a file in use: the uninstaller's status asks for a restart" "$(uninstall_status "$suite_windows")" 3010
[[ -f $held && ! -e $suite/datumkontroll.exe ]] && pass "a file in use: it stays, the others go" ||
  fail "a file in use: it stays, the others go" "$(ls "$suite" "$suite/datumkontroll" 2>&1 | tr '\n' ' ')"
kill "$holder_pid" 2>/dev/null
wait "$holder_pid" 2>/dev/null
/usr/lib/wine/wineserver -w
/usr/lib/wine/wine64 wineboot -r >/dev/null 2>&1
/usr/lib/wine/wineserver -w
expect "after the restart: the suite's folder as it was" "$(diff <(echo "$before") <(snapshot "$suite"))" ""
expect "after the restart: nothing more waits" "$(pending | grep -c 'Tovek')" 0

finish
