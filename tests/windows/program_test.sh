#!/usr/bin/env bash
# The Windows program under Wine, from its zip and its installer: the
# command line's answers, the window's start-up boxes (on Xvfb), and an
# installation into a suite's folder that the uninstaller takes back out.
#
#   program_test.sh ZIP SETUP_EXE     (WINEPREFIX set to a prepared prefix)
#
# The program's folder must be enough for it: no WINEPATH from the caller.
set -uo pipefail
zip=$1
setup=$2
unset WINEPATH
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/windows/arch.sh
source "$root/scripts/windows/arch.sh"
windows_arch "$(arch_of_name "$zip")"
work=$(mktemp -d)
shots=$(dirname "$zip")/screenshots
mkdir -p "$shots"
passed=0
failed=0
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }
# expect NAME ACTUAL EXPECTED
expect() { if [[ $2 == "$3" ]]; then pass "$1"; else fail "$1" "got '$2', expected '$3'"; fi; }
# contains NAME TEXT PART
contains() { if [[ $2 == *"$3"* ]]; then pass "$1"; else fail "$1" "'$3' not in '$2'"; fi; }

unzip -q "$zip" -d "$work/zip"
folder=$(find "$work/zip" -mindepth 1 -maxdepth 1 -type d)
program=$folder/datumkontroll.exe
version=$(basename "$folder" | sed 's/^datumkontroll-\(.*\)-win[0-9]*$/\1/')

# run ARGS...: the program's status, standard output and standard error in
# $status, $out, $err.
run() {
  timeout 120 "$wine" "$program" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

# --- the command line -------------------------------------------------------
run --help
expect "help status" "$status" 0
contains "help names --check" "$out" "--check"
run --version
expect "version" "$out" "datumkontroll $version"
run --no-such-option
expect "unknown option status" "$status" 2
expect "unknown option says so on one line" "$(wc -l <"$work/err")" 1

printf '[COMMON]\r\nDatabaseName=C:\\Data\\tovek.fdb\r\n' >"$folder/tovek.ini"
run --check
expect "--check without a client library: status" "$status" 2
expect "--check without a client library: one line" "$(wc -l <"$work/err")" 1
contains "--check without a client library: the loader's text" "$err" "Can't load library gds32.dll"
expect "--check without a client library: nothing on standard output" "$out" ""

# A client of the wrong width beside the program: the headers of a DLL of
# the other width.
other=$((96 - bits))
bash "$root/tests/windows/pe_header.sh" "$other" "$folder/gds32.dll"
run --check
expect "--check with a $other-bit gds32.dll: status" "$status" 2
contains "--check with a $other-bit gds32.dll: the loader's text" "$err" "Can't load library gds32.dll"
contains "--check with a $other-bit gds32.dll: names the library's width" "$err" "ett $other-bitars bibliotek"
contains "--check with a $other-bit gds32.dll: names the program's width" "$err" "programmet är $bits-bitars"
rm -f "$folder/gds32.dll"

# --- the window, on a virtual screen ----------------------------------------
# Wine's desktop process belongs to the prefix's running server and keeps the
# display it was started with. The runs above had none, so that server must
# end first: a window opened through it would never reach the X screen.
/usr/lib/wine/wineserver -w
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.2; done
export DISPLAY=:$(cat "$work/display")

# wait_window TITLE: the X window of that exact title within 180 s (Wine's
# first window in a new prefix takes its time), or empty.
wait_window() {
  local id
  for _ in $(seq 360); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [[ -n $id ]] && { echo "$id"; return; }
    sleep 0.5
  done
}
# press ID KEY: the key to that window. There is no window manager to ask
# for activation; the input focus is set directly.
press() { xdotool windowfocus --sync "$1" key "$2" 2>/dev/null; }
# start_window: the program in the background, its status into a file
# (the command substitutions below run in subshells, which cannot wait).
start_window() {
  rm -f "$work/status"
  ("$wine" "$program" >/dev/null 2>&1; echo $? >"$work/status") &
}
# wait_exit: the program's status within 60 s, or "timeout".
wait_exit() {
  for _ in $(seq 120); do
    [[ -s $work/status ]] && { cat "$work/status"; return; }
    sleep 0.5
  done
  echo timeout
}
screenshot() { import -display "$DISPLAY" -window root "$shots/$1.png" 2>/dev/null; }

rm -f "$folder/tovek.ini"
start_window
box=$(wait_window "TovekExport Betalningar")
if [[ -n $box ]]; then pass "without tovek.ini: the message box"; else fail "without tovek.ini: the message box" "none shown"; fi
screenshot no-settings
[[ -n $box ]] && press "$box" Return
expect "without tovek.ini: status after the box" "$(wait_exit)" 0

printf '[COMMON]\r\nDatabaseName=C:\\Data\\tovek.fdb\r\n' >"$folder/tovek.ini"
start_window
box=$(wait_window "TovekExport Betalningar")
if [[ -n $box ]]; then pass "without a client library: the error box"; else fail "without a client library: the error box" "none shown"; fi
screenshot no-client-library
[[ -n $box ]] && press "$box" Return
main=$(wait_window "Kontroll")
if [[ -n $main ]]; then pass "without a client library: then the window"; else fail "without a client library: then the window" "none shown"; fi
sleep 1
screenshot window
[[ -n $main ]] && press "$main" alt+F4
expect "window closed: status" "$(wait_exit)" 0
unset DISPLAY

# --- the installer ----------------------------------------------------------
drive=$WINEPREFIX/drive_c
mkdir -p "$drive/Tovek"
printf '[COMMON]\r\nDatabaseName=C:\\Data\\tovek.fdb\r\n' >"$drive/Tovek/tovek.ini"
timeout 300 "$wine" "$setup" /S /D=C:\\Tovek
expect "installer: status" "$?" 0
(cd "$folder" && find . -type f ! -name tovek.ini | LC_ALL=C sort) >"$work/zip-files"
(cd "$drive/Tovek" && find . -type f ! -name tovek.ini ! -name datumkontroll-avinstallera.exe | LC_ALL=C sort) >"$work/installed-files"
if cmp -s "$work/zip-files" "$work/installed-files"; then
  pass "installer: the zip's files"
else
  fail "installer: the zip's files" "$(diff "$work/zip-files" "$work/installed-files" | head -n 5)"
fi
[[ -f $drive/Tovek/datumkontroll-avinstallera.exe ]] && pass "installer: the uninstaller" || fail "installer: the uninstaller" "missing"
shortcut=$(find "$drive" -name Datumkontroll.lnk 2>/dev/null | head -n 1)
[[ -n $shortcut ]] && pass "installer: the Start-menu shortcut" || fail "installer: the Start-menu shortcut" "missing"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Datumkontroll'
contains "installer: Add/Remove Programs entry" "$("$wine" reg query "$key" /v DisplayVersion 2>/dev/null | tr -d '\r')" "$version"
program=$drive/Tovek/datumkontroll.exe
run --version
expect "installed program: version" "$out" "datumkontroll $version"
run --check
contains "installed program: reads the suite's tovek.ini" "$err" "Can't load library gds32.dll"

# The uninstaller copies itself away and returns at once; the files go after.
timeout 120 "$wine" "C:\\Tovek\\datumkontroll-avinstallera.exe" /S
for _ in $(seq 120); do
  [[ -e $drive/Tovek/datumkontroll-avinstallera.exe ]] || break
  sleep 0.5
done
/usr/lib/wine/wineserver -w
left=$(cd "$drive/Tovek" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
expect "uninstaller: only tovek.ini is left" "$left" "./tovek.ini "
[[ -z $(find "$drive" -name Datumkontroll.lnk 2>/dev/null) ]] && pass "uninstaller: the shortcut" || fail "uninstaller: the shortcut" "still there"
"$wine" reg query "$key" >/dev/null 2>&1
[[ $? -ne 0 ]] && pass "uninstaller: the Add/Remove Programs entry" || fail "uninstaller: the Add/Remove Programs entry" "still there"

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
