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
# shellcheck source=outcomes.sh
source "$root/tests/windows/outcomes.sh"
xvfb_pid=
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

unzip -q "$zip" -d "$work/zip"
folder=$(find "$work/zip" -mindepth 1 -maxdepth 1 -type d)
program=$folder/datumkontroll.exe
version=$(basename "$folder" | sed 's/^datumkontroll-\(.*\)-win[0-9]*$/\1/')

# --- the folder it puts beside the suite's files -----------------------------
expect "zip: only the program's own names" "$(ls -A "$folder" | LC_ALL=C sort | tr '\n' ' ')" \
  "datumkontroll datumkontroll.com datumkontroll.exe "
for licence in copyright.txt licenser/Qt.txt licenser/LGPL-3.txt licenser/GPL-3.txt \
  licenser/GCC-runtime-copyright.txt licenser/MinGW-w64-winpthreads-copyright.txt; do
  [[ -s $folder/datumkontroll/$licence ]] && pass "zip: $licence" || fail "zip: $licence" "missing"
done
contains "zip: the GCC Runtime Library Exception" "$(cat "$folder/datumkontroll/licenser/GCC-runtime-copyright.txt")" \
  "GCC Runtime Library Exception"
contains "zip: where Qt's source is" "$(cat "$folder/datumkontroll/licenser/Qt.txt")" "apt-get source qt6-base="
# The manifest of both programs: who runs it, which Windows, DPI and paths.
for file in datumkontroll.exe datumkontroll.com; do
  manifest=$(wrestool -x --raw --type=24 "$folder/$file" 2>/dev/null)
  for part in 'level="asInvoker"' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' \
    '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' 'PerMonitorV2' '<longPathAware' ; do
    contains "$file: manifest has $part" "$manifest" "$part"
  done
done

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
# The help is a summary; its last line names the manual page, which the
# folder holds as text with every option the help names.
manual=$folder/datumkontroll/manual.txt
contains "help names the manual page in the program's folder" "$(tail -n 1 <<<"$out")" 'datumkontroll\manual.txt'
[[ -s $manual ]] && pass "zip: the manual page as text" || fail "zip: the manual page as text" "missing"
for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$out" | sort -u); do
  if grep -qF -- "$option" "$manual" 2>/dev/null; then
    pass "the manual page describes $option"
  else
    fail "the manual page describes $option" "not in $manual"
  fi
done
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

# --- stopping the command line ---------------------------------------------
# A server that takes the connection and never answers holds the attach; a
# Ctrl+C (Wine hands SIGINT to the console program as CTRL_C_EVENT) must end
# it with 130, as on Linux. Closing the console (CTRL_CLOSE_EVENT) must end
# it with 143, by the program's own orderly end: Wine's console sends no such
# event when it closes, so it comes as Windows sends it, a thread started in
# the program at CtrlRoutine (tests/windows/console_event.c), and Wine,
# unlike Windows, does not end the program when the handler returns. (A
# SIGTERM shows nothing of the program here: Wine leaves that signal to the
# system, which ends the process before any Windows code sees it.)
console_event=$work/console_event.exe
"$triple-gcc" -O2 -Wall -o "$console_event" "$root/tests/windows/console_event.c" ||
  fail "the console event helper" "it does not build"
silent_port=$work/silent-port
# shellcheck source=silent_server.sh
source "$root/tests/windows/silent_server.sh"
start_silent_server "$silent_port"
# stop_check SIGNAL EXPECTED: the check in the background, the signal (CLOSE:
# the console's closing) once it waits on the server, then its status within 60 s.
stop_check() {
  local signal=$1 expected=$2 pid how="SIG$1"
  [[ $signal == CLOSE ]] && how="closing its console"
  if [[ ! -f ${DK_WINDOWS_FBCLIENT:-}/bin/fbclient.dll ]]; then
    fail "--check stopped by $how while attaching" "no Windows client (DK_WINDOWS_FBCLIENT) to attach with"
    return
  fi
  printf '[COMMON]\r\nDatabaseName=127.0.0.1/%s:C:\\Data Åäö\\tovek fil.fdb\r\n' "$(cat "$silent_port")" >"$folder/tovek.ini"
  "$wine" "$folder/datumkontroll.com" --check --quiet >"$work/out" 2>"$work/err" &
  pid=$!
  # Until the client has connected: the server holds the connection.
  for _ in $(seq 240); do
    ss -tn state established "( dport = :$(cat "$silent_port") )" 2>/dev/null | grep -q 127.0.0.1 && break
    sleep 0.5
  done
  if [[ $signal == CLOSE ]]; then
    "$wine" "$console_event" datumkontroll.com 2 >/dev/null 2>"$work/event-err" ||
      fail "--check stopped by $how: the event delivered" "$(cat "$work/event-err")"
  else
    kill -"$signal" "$pid"
  fi
  local status=timeout
  for _ in $(seq 120); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      break
    fi
    sleep 0.5
  done
  [[ $status == timeout ]] && kill -KILL "$pid" 2>/dev/null
  expect "--check stopped by $how while attaching: status" "$status" "$expected"
}
# The client beside the program for these two, as a suite has it.
client_files=()
if [[ -f ${DK_WINDOWS_FBCLIENT:-}/bin/fbclient.dll ]]; then
  for dll in "$DK_WINDOWS_FBCLIENT"/bin/*.dll; do
    cp "$dll" "$folder/"
    client_files+=("$folder/$(basename "$dll")")
  done
  cp "$DK_WINDOWS_FBCLIENT/bin/fbclient.dll" "$folder/gds32.dll"
  client_files+=("$folder/gds32.dll")
fi
stop_check INT 130
stop_check CLOSE 143
kill "$silent_pid" 2>/dev/null
rm -f "$folder/tovek.ini" "${client_files[@]}"

# --- the window, on a virtual screen ----------------------------------------
# shellcheck source=virtual_screen.sh
source "$root/tests/windows/virtual_screen.sh"
start_virtual_screen "$work"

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
# shellcheck source=installer_support.sh
source "$root/tests/windows/installer_support.sh"
suite=$(suite_folder)
make_suite "$suite"
before=$(snapshot "$suite")
before_names=$(ls -A "$suite" | LC_ALL=C sort)
install_silently "$setup" "$suite_windows"
expect "installer: status" "$?" 0
# The suite's folder gains the two programs, the program's own folder and
# the uninstaller, and nothing of the suite's changes.
added=$(comm -13 <(echo "$before_names") <(ls -A "$suite" | LC_ALL=C sort) | tr '\n' ' ')
expect "installer: the names it adds to the suite's folder" "$added" \
  "datumkontroll datumkontroll-avinstallera.exe datumkontroll.com datumkontroll.exe "
changed=$(diff <(echo "$before") <(snapshot "$suite" | grep -v -e ' \./datumkontroll' -e '^\./datumkontroll'))
expect "installer: the suite's files as they were" "$changed" ""
(cd "$folder" && find . -type f ! -name tovek.ini | LC_ALL=C sort) >"$work/zip-files"
# Besides them, the installer's log.
(cd "$suite" && find ./datumkontroll.exe ./datumkontroll.com ./datumkontroll -type f ! -path ./datumkontroll/installation.log |
  LC_ALL=C sort) >"$work/installed-files"
if cmp -s "$work/zip-files" "$work/installed-files"; then
  pass "installer: the zip's files"
else
  fail "installer: the zip's files" "$(diff "$work/zip-files" "$work/installed-files" | head -n 5)"
fi
shortcut=$(all_users_shortcut "$suite_windows")
[[ -f $shortcut ]] && pass "installer: the Start-menu shortcut for all users" ||
  fail "installer: the Start-menu shortcut for all users" "not at $shortcut: $(find "$WINEPREFIX/drive_c" -name 'Datumkontroll*.lnk')"
key=$(uninstall_key "$suite_windows")
contains "installer: the folder's Add/Remove Programs entry" \
  "$(/usr/lib/wine/wine64 reg query "$key" /v DisplayVersion 2>/dev/null | tr -d '\r')" "$version"
# The installed program with the suite's look-alike Qt, run-time libraries,
# qt.conf and plugins beside it: it must take its own.
program=$suite/datumkontroll.com
run --version
expect "installed program: version" "$out" "datumkontroll $version"
run --check
contains "installed program: reads the suite's tovek.ini" "$err" "Can't load library gds32.dll"

# A second suite on the same machine keeps its own entry.
second_windows='C:\Tovek Två'
second=$WINEPREFIX/drive_c/"Tovek Två"
make_suite "$second"
install_silently "$setup" "$second_windows"
(/usr/lib/wine/wine64 reg query "$(uninstall_key "$second_windows")" >/dev/null 2>&1 &&
  /usr/lib/wine/wine64 reg query "$key" >/dev/null 2>&1) &&
  pass "installer: one Add/Remove Programs entry per folder" ||
  fail "installer: one Add/Remove Programs entry per folder" "$(/usr/lib/wine/wine64 reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' | tr -d '\r' | grep -i datumkontroll)"
uninstall_silently "$second_windows" "$second"
/usr/lib/wine/wine64 reg query "$key" >/dev/null 2>&1 &&
  pass "uninstaller: the other folder's entry stays" || fail "uninstaller: the other folder's entry stays" "gone"

# An upgrade over an older version that had a file more: the new version's
# installer takes it away by the list that the old version recorded.
icon=$(dirname "$setup")/packaging/windows/datumkontroll.ico
if [[ -f $icon ]] && command -v makensis >/dev/null; then
  uninstall_silently "$suite_windows" "$suite"
  older_installer "$folder" "$work/old" "$icon"
  install_silently "$work/old/old-setup.exe" "$suite_windows"
  [[ -f $suite/datumkontroll/gammal.txt ]] || fail "upgrade: the old version installed" "no gammal.txt"
  install_silently "$setup" "$suite_windows"
  [[ ! -e $suite/datumkontroll/gammal.txt ]] && pass "upgrade: the old version's own file is gone" ||
    fail "upgrade: the old version's own file is gone" "still there"
  contains "upgrade: the entry names the new version" \
    "$(/usr/lib/wine/wine64 reg query "$key" /v DisplayVersion 2>/dev/null | tr -d '\r')" "$version"
else
  fail "upgrade" "no makensis or no icon at $icon to build an older installer with"
fi

uninstall_silently "$suite_windows" "$suite"
expect "uninstaller: the suite's folder as it was" "$(diff <(echo "$before") <(snapshot "$suite"))" ""
[[ ! -e $shortcut ]] && pass "uninstaller: the shortcut" || fail "uninstaller: the shortcut" "still there"
/usr/lib/wine/wine64 reg query "$key" >/dev/null 2>&1
[[ $? -ne 0 ]] && pass "uninstaller: the Add/Remove Programs entry" || fail "uninstaller: the Add/Remove Programs entry" "still there"

# Installed without /D=, the installer finds the suite in the program folders.
install_silently "$setup"
[[ -f $suite/datumkontroll.exe ]] && pass "installer: the default folder is the suite's" ||
  fail "installer: the default folder is the suite's" "not in $suite"
uninstall_silently "$suite_windows" "$suite"

finish
