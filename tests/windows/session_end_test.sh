#!/usr/bin/env bash
# The Windows program under Wine, ended from outside as Windows ends it:
# - at logoff or shutdown, WM_QUERYENDSESSION and WM_ENDSESSION to its
#   windows, after which the system ends the process (tests/windows/
#   session_end.c does both): the command line's run must have ended in
#   order by then, with its log's file gone (no temporary file, no empty
#   target, an old log as it was) and status 143, having named the log it
#   writes as its reason to hold the session's end up (Wine's stub of
#   ShutdownBlockReasonCreate says what it was given); the window's run
#   too, with status 0;
# - Ctrl+C in the windowed program's --check: 130, by the orderly end;
# - the console's closing while the program cannot get to its orderly end
#   (standard output into a pipe that no one reads): the program ends
#   itself with 143, in a second, well inside the 5 s Windows gives it.
# Wine sends none of the session's messages and no close event itself, so
# the helpers send them as Windows does. A window needs a display under
# Wine, so all of it runs on a virtual screen.
#
#   session_end_test.sh ZIP     (WINEPREFIX set to a prepared prefix; a new
#                                one when unset; DK_WINDOWS_FBCLIENT the client)
set -uo pipefail
unset WINEPATH DISPLAY
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=program_zip.sh
source "$root/tests/windows/program_zip.sh" "$1"
# shellcheck source=outcomes.sh
source "$root/tests/windows/outcomes.sh"
# shellcheck source=scratch.sh
source "$root/tests/windows/scratch.sh"
make_scratch session-end-test
xvfb_pid=
silent_pid=
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  [[ -n $silent_pid ]] && kill "$silent_pid" 2>/dev/null
  /usr/lib/wine/wineserver -k >/dev/null 2>&1
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  remove_scratch
}
trap cleanup EXIT

fbclient=${DK_WINDOWS_FBCLIENT:-$(bash "$root/scripts/windows/build-fbclient.sh" "$arch")}
[[ -f $fbclient/bin/fbclient.dll ]] || { fail "the Windows client" "none at $fbclient"; finish; }
suite="$scratch/Tovek Åäö"
unzip -q "$zip" -d "$scratch/zip"
mkdir -p "$suite"
cp -r "$(dirname "$(find "$scratch/zip" -name datumkontroll.com)")"/. "$suite/"
cp "$fbclient"/bin/*.dll "$suite/"
cp "$fbclient/bin/fbclient.dll" "$suite/gds32.dll"

for helper in session_end console_event; do
  "$triple-gcc" -O2 -Wall -o "$scratch/$helper.exe" "$root/tests/windows/$helper.c" ||
    { fail "the helper $helper" "it does not build"; finish; }
done

# shellcheck source=../../scripts/windows/wine_prefix.sh
source "$root/scripts/windows/wine_prefix.sh"
use_or_make_prefix "$scratch"
# Wine's desktop keeps the display its server started with: that server
# ends first, then everything runs on the virtual screen.
timeout $((120 * slow)) /usr/lib/wine/wineserver -w
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.2; done
DISPLAY=:$(cat "$scratch/display")
export DISPLAY

# A server that takes the connection and never answers: a run waits on its
# attach, with its log's file made, for as long as the test needs.
# shellcheck source=silent_server.sh
source "$root/tests/windows/silent_server.sh"
start_silent_server "$scratch/silent-port"
silent_port=$(cat "$scratch/silent-port")
printf '[COMMON]\r\nDatabaseName=127.0.0.1/%s:C:\\Data Åäö\\tovek fil.fdb\r\n' "$silent_port" >"$suite/tovek.ini"

# wait_attaching: until the client has connected to the silent server.
wait_attaching() {
  for _ in $(seq $((240 * slow))); do
    ss -tn state established "( dport = :$silent_port )" 2>/dev/null | grep -q 127.0.0.1 && return 0
    sleep 0.5
  done
  return 1
}
# start NAME COMMAND...: COMMAND in the suite's folder in the background,
# its exit status into a file of that name (the command substitutions that
# read it run in subshells, which cannot wait for it); errors to $scratch/err.
start() {
  local name=$1
  shift
  rm -f "$scratch/status-$name"
  (
    cd "$suite" && "$@" >"$scratch/out" 2>"$scratch/err"
    echo $? >"$scratch/status-$name"
  ) &
}
# wait_status NAME: that exit status within 60 s, or "timeout" (whatever is
# left of the prefix's processes is then ended).
wait_status() {
  for _ in $(seq $((120 * slow))); do
    [[ -s $scratch/status-$1 ]] && { cat "$scratch/status-$1"; return; }
    sleep 0.5
  done
  /usr/lib/wine/wineserver -k >/dev/null 2>&1
  echo timeout
}

# --- logoff during --check --output ------------------------------------------
logs="$scratch/Loggar Åäö"
logs_windows="Z:${logs//\//\\}"
# session_end_during_check NAME: --check writing its log to a file named
# NAME in $logs, ended by the session while it attaches.
session_end_during_check() {
  local name=$1 status what="logoff during --check --output ($2)"
  # Wine's stubs say what they are called with among the fixme messages.
  start check env WINEDEBUG=fixme+all "$wine" ./datumkontroll.com --check --quiet --output "$logs_windows\\$name"
  if ! wait_attaching; then
    fail "$what" "the run never attached; $(tail -n 3 "$scratch/err")"
    wait_status check >/dev/null
    return
  fi
  [[ -e $logs/$name ]] || fail "$what: the run writes its log" "no file $name while it runs"
  "$wine" "$scratch/session_end.exe" datumkontroll.com >"$scratch/session-out" 2>"$scratch/session-err" ||
    fail "$what: the program's windows get the messages" "$(cat "$scratch/session-err")"
  # As the system has ended the process: what is left stays so.
  listing=$(ls -A "$logs")
  status=$(wait_status check)
  expect "$what: status, the program's own orderly end" "$status" 143
  expect "$what: the folder of the log" "$listing" "$3"
  contains "$what: the log written is the reason given to hold the session's end up" \
    "$(grep -a ShutdownBlockReasonCreate "$scratch/err")" "Datumkontroll skriver en logg"
}
mkdir -p "$logs"
session_end_during_check "logg.txt" "a new log" ""
printf 'Klar.\r\n' >"$logs/gammal.txt"
session_end_during_check "gammal.txt" "over an old log" "gammal.txt"
expect "logoff during --check --output (over an old log): the old log as it was" \
  "$(od -An -c "$logs/gammal.txt" | tr -d ' \n')" 'Klar.\r\n'

# --- logoff with the window open ---------------------------------------------
# The window attaches at start; the session ends while it does. The run is
# stopped and the process ends by itself, with the window's 0, before the
# system would end it.
start window "$wine" ./datumkontroll.exe
if wait_attaching; then
  "$wine" "$scratch/session_end.exe" datumkontroll.exe >"$scratch/session-out" 2>"$scratch/session-err" ||
    fail "logoff with the window open: the program's windows get the messages" "$(cat "$scratch/session-err")"
  expect "logoff with the window open: status, the program's own orderly end" "$(wait_status window)" 0
else
  fail "logoff with the window open" "the window never attached; $(tail -n 3 "$scratch/err")"
  wait_status window >/dev/null
fi

# --- Ctrl+C in datumkontroll.exe --check -------------------------------------
# The windowed program takes the console of the program that starts it
# where its standard handles are not given; here they are (redirected), and
# the event comes as Windows sends Ctrl+C, a thread at CtrlRoutine.
start interrupted "$wine" ./datumkontroll.exe --check --quiet
if wait_attaching; then
  "$wine" "$scratch/console_event.exe" datumkontroll.exe 0 >/dev/null 2>"$scratch/event-err" ||
    fail "Ctrl+C in datumkontroll.exe --check: the event delivered" "$(cat "$scratch/event-err")"
  expect "Ctrl+C in datumkontroll.exe --check: status" "$(wait_status interrupted)" 130
else
  fail "Ctrl+C in datumkontroll.exe --check" "the run never attached; $(tail -n 3 "$scratch/err")"
  wait_status interrupted >/dev/null
fi
kill "$silent_pid" 2>/dev/null
silent_pid=

# --- the console closes while standard output is full ------------------------
# A database with a log far larger than a pipe holds, read under a short
# date that makes every value a finding, its log written into a pipe that no
# one reads: the program waits in its write, on the thread its orderly end
# needs, when the console closes.
start_test_server || { fail "the test server" "it does not start"; finish; }
database="$scratch/many.fdb"
cat >"$scratch/many.sql" <<SQL
SET SQL DIALECT 1;
CREATE DATABASE '$address:$database' USER 'SYSDBA' PASSWORD '$password' DEFAULT CHARACTER SET ISO8859_1;
CREATE TABLE KUND (NR INTEGER NOT NULL PRIMARY KEY, REGDATUM DATE);
COMMIT;
SET TERM ^;
EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN
  WHILE (I < 5000) DO BEGIN INSERT INTO KUND VALUES (:I, '2014-06-05 13:45:07'); I = I + 1; END
END^
SET TERM ;^
COMMIT;
SQL
if ! env -u ISC_USER -u ISC_PASSWORD isql-fb -q -bail -i "$scratch/many.sql" >"$scratch/many.log" 2>&1; then
  fail "the database of many findings" "$(tail -n 3 "$scratch/many.log")"
  finish
fi
printf '[COMMON]\r\nDatabaseName=%s:%s\r\n[PASSWORD]\r\nSYSDBA=%s\r\n' "$address" "$database" "$password" >"$suite/tovek.ini"
# The program into a pipe that stays open and unread; once the pipe holds
# all it takes, the console's close event (2), then the time to the end.
result=$(cd "$suite" && python3 - "$wine" "$scratch/console_event.exe" "$((120 * slow))" <<'PY'
import fcntl, os, subprocess, sys, termios, time, struct
wine, event, patience = sys.argv[1], sys.argv[2], int(sys.argv[3])
read_end, write_end = os.pipe()
program = subprocess.Popen([wine, "./datumkontroll.com", "--check", "--quiet", "--date-format", "d/M/yyyy"],
                           stdout=write_end, stderr=subprocess.DEVNULL)
os.close(write_end)
def held():
    return struct.unpack("i", fcntl.ioctl(read_end, termios.FIONREAD, b"\0\0\0\0"))[0]
# Full: nearly the pipe's 64 KiB (the last write fills no page whole), and
# for two seconds no byte more.
end = time.monotonic() + patience
last, since = -1, time.monotonic()
while program.poll() is None and time.monotonic() < end:
    now = held()
    if now != last:
        last, since = now, time.monotonic()
    elif now > 60000 and time.monotonic() - since > 2:
        break
    time.sleep(0.2)
if program.poll() is not None or time.monotonic() >= end:
    print("unblocked", program.poll(), held())
    program.kill()
    sys.exit()
subprocess.run([wine, event, "datumkontroll.com", "2"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
sent = time.monotonic()
try:
    status = program.wait(timeout=30)
    print(status, round(time.monotonic() - sent, 1))
except subprocess.TimeoutExpired:
    program.kill()
    print("timeout", 30)
PY
)
read -r close_status close_seconds _ <<<"$result"
if [[ $close_status == unblocked ]]; then
  fail "the console closes while standard output is full" "the pipe never filled: $result"
else
  expect "the console closes while standard output is full: status" "$close_status" 143
  # Windows ends the program its own way after 5 s.
  if [[ $close_seconds =~ ^[0-9.]+$ ]] && (($(awk -v s="$close_seconds" 'BEGIN { print (s < 5) }'))); then
    pass "the console closes while standard output is full: ended after ${close_seconds} s, inside the 5 s"
  else
    fail "the console closes while standard output is full" "ended after ${close_seconds} s, not inside the 5 s"
  fi
fi

finish
