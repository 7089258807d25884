#!/usr/bin/env bash
# The Windows program under Wine as a guest in the suite's folder, which is
# not its own:
# - libraries only from where they belong. A library that leaves a marker
#   beside itself when it is loaded (tests/windows/libraries/) lies under the
#   names of the system libraries that the program's Qt imports and that are
#   no KnownDLLs (version.dll, dwmapi.dll, ...), and as platforms\qwindows.dll,
#   in the suite's folder, in the working folder and in a folder on PATH;
#   a platform theme plugin for the key Qt asks for lies in platformthemes\
#   there. The program's command line and its window run as ever, and no
#   marker appears. Wine would take its own built-in library for those names
#   wherever a file of the name lies; WINEDLLOVERRIDES makes it take the file
#   the search finds, as Windows does.
# - the settings file the suite sees: with a tovek.ini in the user's
#   VirtualStore for the suite's folder below Program Files, that copy is
#   the one read (the suite's 32-bit programs read it), and --check's
#   summary names it.
# - --help redirected to a file: in the ANSI code page with CR LF, as the log.
#
#   suite_guest_test.sh ZIP    (WINEPREFIX set to a prepared prefix; a new
#                               one when unset; DK_WINDOWS_FBCLIENT the client)
set -uo pipefail
unset WINEPATH DISPLAY
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=program_zip.sh
source "$root/tests/windows/program_zip.sh" "$1"
planted=$(dirname "$zip")/tests/windows/libraries/planted
# shellcheck source=outcomes.sh
source "$root/tests/windows/outcomes.sh"
# shellcheck source=scratch.sh
source "$root/tests/windows/scratch.sh"
make_scratch suite-guest-test
xvfb_pid=
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  /usr/lib/wine/wineserver -k >/dev/null 2>&1
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  remove_scratch
}
trap cleanup EXIT
for file in dk_planted_library.dll dk_planted_theme.dll; do
  [[ -f $planted/$file ]] || { fail "the planted files" "no $file in $planted (the build makes them)"; finish; }
done

unzip -q "$zip" -d "$scratch/zip"
program_folder=$(dirname "$(find "$scratch/zip" -name datumkontroll.com)")
version=$(basename "$program_folder" | sed 's/^datumkontroll-\(.*\)-win[0-9]*$/\1/')

# shellcheck source=../../scripts/windows/wine_prefix.sh
source "$root/scripts/windows/wine_prefix.sh"
use_or_make_prefix "$scratch"
# A program that crashes (one that took a planted library would) ends
# without the debugger's box, which would wait on the screen.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1

# --- --help redirected -------------------------------------------------------
"$wine" "$program_folder/datumkontroll.com" --help >"$scratch/help.txt" 2>/dev/null
help_status=$?
expect "--help: status" "$help_status" 0
expect "--help to a file: its first line in Windows-1252 with CR LF" \
  "$(head -n 1 "$scratch/help.txt" | od -An -tx1 | tr -d ' \n')" \
  "$(printf 'Användning: datumkontroll [--check [ALTERNATIV]]\r\n' | iconv -f UTF-8 -t WINDOWS-1252 | od -An -tx1 | tr -d ' \n')"
lines=$(wc -l <"$scratch/help.txt")
expect "--help to a file: every line ends in CR LF" "$(grep -c $'\r$' "$scratch/help.txt")" "$lines"
if iconv -f UTF-8 -t UTF-8 "$scratch/help.txt" >/dev/null 2>&1; then
  fail "--help to a file: not UTF-8" "it reads as UTF-8"
else
  pass "--help to a file: not UTF-8"
fi

# --- libraries only from where they belong ----------------------------------
suite="$scratch/Tovek Åäö"
working="$scratch/Arbetsmapp"
on_path="$scratch/På PATH"
mkdir -p "$suite" "$working" "$on_path"
cp -r "$program_folder"/. "$suite/"
# The system libraries that Qt, its plugins and the program import and that
# are no KnownDLLs, which the system would take from the first folder of
# its search that holds one.
names=(version dwmapi uxtheme winmm userenv dwrite dxgi d3d11 d3d9 authz mpr netapi32 wtsapi32)
for folder in "$suite" "$working" "$on_path"; do
  for name in "${names[@]}"; do
    cp "$planted/dk_planted_library.dll" "$folder/$name.dll"
  done
  mkdir -p "$folder/platforms" "$folder/platformthemes"
  cp "$planted/dk_planted_library.dll" "$folder/platforms/qwindows.dll"
  cp "$planted/dk_planted_theme.dll" "$folder/platformthemes/qplantedtheme.dll"
done
printf '[COMMON]\r\nDatabaseName=C:\\Data\\tovek.fdb\r\n' >"$suite/tovek.ini"
overrides=$(
  IFS=,
  echo "${names[*]}"
)
# planted_run PROGRAM ARGS...: PROGRAM of the suite's folder from the
# working folder, with the folder on PATH, Wine taking a file of each
# planted name where the search finds one; status, output and errors in
# $status, $out and $err.
planted_run() {
  (cd "$working" && WINEPATH="Z:${on_path//\//\\}" WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$overrides=n,b" \
    timeout $((120 * slow)) "$wine" "$suite/$1" "${@:2}" >"$scratch/out" 2>"$scratch/err")
  status=$?
  out=$(cat "$scratch/out")
  err=$(cat "$scratch/err")
}
planted_run datumkontroll.com --version
expect "planted libraries: --version" "$out" "datumkontroll $version"
planted_run datumkontroll.com --check
expect "planted libraries: --check without a client: status" "$status" 2
contains "planted libraries: --check without a client: the loader's text" "$err" "Can't load library gds32.dll"

# The window, which loads Qt's platform plugin, theme and style, on a
# virtual screen: the error box of the missing client, then the window.
timeout $((120 * slow)) /usr/lib/wine/wineserver -w
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.2; done
DISPLAY=:$(cat "$scratch/display")
export DISPLAY
wait_window() {
  local id
  for _ in $(seq $((240 * slow))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [[ -n $id ]] && { echo "$id"; return; }
    sleep 0.5
  done
}
(planted_run datumkontroll.exe; echo "$status" >"$scratch/window-status") &
box=$(wait_window "TovekExport Betalningar")
if [[ -n $box ]]; then
  pass "planted libraries: the window's error box"
  xdotool windowfocus --sync "$box" key Return 2>/dev/null
  main=$(wait_window "Kontroll")
  if [[ -n $main ]]; then
    pass "planted libraries: the window"
    sleep 1
    xdotool windowfocus --sync "$main" key alt+F4 2>/dev/null
  else
    fail "planted libraries: the window" "none shown"
  fi
else
  fail "planted libraries: the window's error box" "none shown"
fi
for _ in $(seq $((120 * slow))); do [[ -s $scratch/window-status ]] && break; sleep 0.5; done
expect "planted libraries: the window closes: status" "$(cat "$scratch/window-status" 2>/dev/null)" 0
unset DISPLAY
loaded=$(cd "$scratch" && find . -name '*.loaded' | LC_ALL=C sort | tr '\n' ' ')
expect "planted libraries: none loaded" "$loaded" ""

# --- the settings file the suite sees ---------------------------------------
# The suite below Program Files, where its tovek.ini names a database that is
# not there; the user's VirtualStore holds the copy that the suite's 32-bit
# programs wrote and read, naming the suite's database.
fbclient=${DK_WINDOWS_FBCLIENT:-$(bash "$root/scripts/windows/build-fbclient.sh" "$arch")}
start_test_server || { fail "the test server" "it does not start"; finish; }
# shellcheck source=suite_database.sh
source "$root/tests/windows/suite_database.sh"
make_suite_database "$scratch" "$address" "$password" || { fail "the test database" "not made"; finish; }
installed="$WINEPREFIX/drive_c/Program Files (x86)/Tovek Åäö $$"
user=
for home in "$WINEPREFIX"/drive_c/users/*; do
  [[ $(basename "$home") != Public ]] && user=$(basename "$home")
done
virtual_store="$WINEPREFIX/drive_c/users/$user/AppData/Local/VirtualStore/Program Files (x86)/Tovek Åäö $$"
mkdir -p "$installed" "$virtual_store"
cp -r "$program_folder"/. "$installed/"
cp "$fbclient"/bin/*.dll "$installed/"
cp "$fbclient/bin/fbclient.dll" "$installed/gds32.dll"
printf '[COMMON]\r\nDatabaseName=%s:C:\\Ingen\\databas.fdb\r\n' "$address" >"$installed/tovek.ini"
printf '[COMMON]\r\nDatabaseName=%s\r\n' "$suite_database" | iconv -f UTF-8 -t WINDOWS-1252 >"$virtual_store/tovek.ini"
(cd "$installed" && env -u ISC_USER ISC_PASSWORD="$password" timeout $((300 * slow)) \
  "$wine" ./datumkontroll.com --check --quiet --format jsonl --date-format d/M/yyyy >"$scratch/summary.jsonl" 2>"$scratch/err")
status=$?
expect "the VirtualStore's tovek.ini: status (findings)" "$status" 1
summary=$(tail -n 1 "$scratch/summary.jsonl")
read_summary() { python3 -c 'import json, sys; print(json.loads(sys.argv[1]).get(sys.argv[2]))' "$summary" "$1" 2>/dev/null; }
expect "the VirtualStore's tovek.ini: the database it names" "$(read_summary database)" "$suite_database"
expect "the VirtualStore's tovek.ini: the summary names it" "$(read_summary settingsFile)" \
  "C:\\users\\$user\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Tovek Åäö $$\\tovek.ini"
rm -rf "$installed" "$(dirname "$virtual_store")/Tovek Åäö $$"

finish
