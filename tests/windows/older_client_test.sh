#!/usr/bin/env bash
# The Windows program with an older client as the suites carry it, gds32.dll:
# the stand-ins built with the tests (tests/windows/CMakeLists.txt), whose
# exports forward to the real client, fbclient.dll, for a chosen set of its
# entry points only: STANDIN_FOLDER/isc/gds32.dll has the InterBase
# interface (isc_*) alone, STANDIN_FOLDER/isc-fb_interpret/gds32.dll that and
# fb_interpret, as a Firebird 2.0 or 2.1 client. Each lies in turn beside
# the program from ZIP, in a suite's folder with fbclient.dll and the
# libraries it needs, and tovek.ini names a database on the test server
# with a password for SYSDBA that has å ä ö, in Windows-1252 as the suite
# writes it. With each:
# - a whole --check, whose log must be the Linux program's through the real
#   client, byte for byte (under en_US formats, as check_log_test.sh);
# - a wrong password, told as the program tells it with the real client;
# - a stop while the client waits on a server that has stopped answering
#   (SIGSTOP), which it cannot interrupt: Ctrl+C must end the program with
#   130 and closing the console with 143, as with the real client, within
#   DK_STOP_BOUND_MS (3000) of the event.
#
#   tests/windows/older_client_test.sh ZIP STANDIN_FOLDER
#
# DK_KEEP=1 keeps the scratch folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [[ $# -ne 2 || ! -f ${1:-} || ! -f ${2:-}/isc/gds32.dll ]]; then
  echo "usage: older_client_test.sh ZIP STANDIN_FOLDER (with isc/gds32.dll)" >&2
  exit 2
fi
zip=$(realpath "$1")
standins=$(realpath "$2")
# shellcheck source=../../scripts/windows/arch.sh
source "$root/scripts/windows/arch.sh"
arch=$(arch_of_name "$zip")
windows_arch "$arch"
locale=en_US.UTF-8
bound_ms=${DK_STOP_BOUND_MS:-3000}

# shellcheck source=linux_reference.sh
source "$root/tests/windows/linux_reference.sh"

# shellcheck source=outcomes.sh
source "$root/tests/windows/outcomes.sh"
# shellcheck source=scratch.sh
source "$root/tests/windows/scratch.sh"
make_scratch older-client-test
thaw() {
  if [[ -s $scratch/server/pid ]]; then
    kill -CONT "$(cat "$scratch/server/pid")" 2>/dev/null || true
  fi
}
trap 'thaw; remove_scratch' EXIT

start_test_server
# shellcheck source=suite_database.sh
source "$root/tests/windows/suite_database.sh"
make_suite_database "$scratch" "$address" "$password"

# A database whose second table the server works on for hours
# (tests/support/slow_table.h): a run that reaches it waits inside a fetch.
slow_database=$scratch/slow.fdb
cat >"$scratch/slow.sql" <<SQL
SET SQL DIALECT 1;
CREATE DATABASE '$address:$slow_database' USER 'SYSDBA' PASSWORD '$password' PAGE_SIZE 8192;
CREATE TABLE A_SMALL (NR INTEGER NOT NULL PRIMARY KEY, D DATE);
COMMIT;
SET TERM ^;
EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 3000) DO BEGIN
  INSERT INTO A_SMALL VALUES (:I, '2014-06-05 09:30:00'); I = I + 1; END END^
SET TERM ;^
CREATE TABLE B_SLOW (NR INTEGER,
  D COMPUTED BY ((SELECT MAX(CAST('2014-06-05 09:30:00' AS DATE)) FROM A_SMALL X, A_SMALL Y, A_SMALL Z)));
INSERT INTO B_SLOW (NR) VALUES (1);
COMMIT;
SQL
# SYSDBA's password gets Swedish letters, as a suite's administrator may
# choose them; the statement goes in UTF-8, as it is written here.
sysdba_password="Lösen-åäö-$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')"
cat >"$scratch/password.sql" <<SQL
CONNECT '$address:$slow_database' USER 'SYSDBA' PASSWORD '$password';
ALTER USER SYSDBA PASSWORD '$sysdba_password';
COMMIT;
SQL
for script in slow password; do
  if ! env -u ISC_USER -u ISC_PASSWORD isql-fb -q -bail -ch UTF8 -i "$scratch/$script.sql" >"$scratch/$script.log" 2>&1; then
    cat "$scratch/$script.log" >&2
    fail "the test database could not be made ($script.sql)"
    exit_on_failures "older clients under Wine"
  fi
done

# settings DATABASE PASSWORD: tovek.ini of the suite's folder, as the suite
# writes it (Windows-1252, CR LF).
settings() {
  printf '[COMMON]\r\nDatabaseName=%s\r\n[PASSWORD]\r\nSYSDBA=%s\r\n' "$1" "$2" |
    iconv -f UTF-8 -t WINDOWS-1252 >"$program/tovek.ini"
}

program="$scratch/Tovek Åäö"
# shellcheck source=suite_program.sh
source "$root/tests/windows/suite_program.sh"
zip_suite_program "$program" "$zip" "$fbclient/bin"
mkdir -p "$scratch/Loggar"
console_event=$scratch/console_event.exe
"$triple-gcc" -O2 -Wall -o "$console_event" "$root/tests/windows/console_event.c"

# shellcheck source=../../scripts/windows/wine_prefix.sh
source "$root/scripts/windows/wine_prefix.sh"
use_or_make_prefix "$scratch"
unset DISPLAY
# As check_log_test.sh: the Windows user's short date is the Linux locale's.
LC_ALL=$locale LANG=$locale "$wine" reg add 'HKCU\Control Panel\International' \
  /v sShortDate /t REG_SZ /d M/d/yy /f >/dev/null 2>&1

# The clients in turn: "fbclient.dll" is the real client alone beside the
# program (no gds32.dll), the others the stand-ins under the suite's name.
clients=(fbclient.dll isc isc-fb_interpret)
use_client() {
  rm -f "$program/gds32.dll"
  [[ $1 == fbclient.dll ]] || cp "$standins/$1/gds32.dll" "$program/gds32.dll"
}
run_windows() { # ARGUMENTS...: status in $status, standard error in $scratch/err
  status=0
  (cd "$program" && env -u ISC_USER -u ISC_PASSWORD LC_ALL=$locale LANG=$locale \
    "$wine" ./datumkontroll.com --check --quiet "$@" >"$scratch/out" 2>"$scratch/err") || status=$?
}

# --- a whole check ----------------------------------------------------------
settings "$suite_database" "$sysdba_password"
linux_log=$scratch/Loggar/linux.txt
status=0
env -u ISC_USER -u ISC_PASSWORD LC_ALL=$locale LANG=$locale \
  "$linux_program" --check --settings "$program/tovek.ini" --output "$linux_log" --quiet || status=$?
expect "the Linux program's check: status" "$status" 1
findings=$(grep -c '=' "$linux_log" || true)
((findings >= 5)) || fail "the Linux log" "it holds $findings findings, expected 5 or more"
for client in isc isc-fb_interpret; do
  use_client "$client"
  run_windows --output "Z:${scratch//\//\\}\\Loggar\\$client.txt"
  expect "$client as gds32.dll: the check's status" "$status" 1
  if cmp -s "$linux_log" "$scratch/Loggar/$client.txt"; then
    pass "$client as gds32.dll: the log is the Linux program's byte for byte ($(wc -c <"$linux_log") bytes)"
  else
    fail "$client as gds32.dll: the log" "it differs from the Linux program's: $(cat "$scratch/err")"
  fi
done

# --- a wrong password ---------------------------------------------------------
settings "$suite_database" "$sysdba_password-fel"
reference_error=
for client in "${clients[@]}"; do
  use_client "$client"
  run_windows
  expect "$client, a wrong password: status" "$status" 2
  if [[ $client == fbclient.dll ]]; then
    reference_error=$(cat "$scratch/err")
    contains "the real client, a wrong password: the client's text" "$reference_error" \
      "Your user name and password are not defined"
  else
    expect "$client, a wrong password: the real client's text" "$(cat "$scratch/err")" "$reference_error"
  fi
done

# --- a stop against a frozen server ------------------------------------------
settings "$address:$slow_database" "$sysdba_password"
# The statements of other attachments that the server works on for B_SLOW.
running_on_b_slow() {
  {
    printf "CONNECT '%s' USER 'SYSDBA' PASSWORD '%s';\nSET HEADING OFF;\n" "$address:$slow_database" "$sysdba_password"
    printf "SELECT COUNT(*) FROM MON\$STATEMENTS WHERE MON\$STATE = 1 AND "
    printf "MON\$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON\$SQL_TEXT CONTAINING 'B_SLOW';\n"
  } | env -u ISC_USER -u ISC_PASSWORD isql-fb -q -ch UTF8 2>/dev/null | tr -d ' \n'
}
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }
# stop_check CLIENT EVENT EXPECTED: the check in the background; once it
# waits on the server's work on B_SLOW the server is frozen, and the event
# (INT: Ctrl+C, CLOSE: the console's closing) comes; then its status.
stop_check() {
  local client=$1 event=$2 expected=$3 pid reached=0 began ended status=timeout how=Ctrl+C
  [[ $event == CLOSE ]] && how="the console's closing"
  local name="$client, $how against a frozen server"
  use_client "$client"
  (cd "$program" && exec env -u ISC_USER -u ISC_PASSWORD LC_ALL=$locale LANG=$locale \
    "$wine" ./datumkontroll.com --check --quiet --output "Z:${scratch//\//\\}\\Loggar\\avbruten.txt" \
    >"$scratch/out" 2>"$scratch/err") &
  pid=$!
  for _ in $(seq 240); do
    [[ $(running_on_b_slow) =~ ^[1-9] ]] && { reached=1; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
  done
  ((reached)) || fail "$name" "the run never reached B_SLOW: $(cat "$scratch/err")"
  kill -STOP "$(cat "$scratch/server/pid")"
  # The client's next word from the server never comes.
  sleep 0.3
  began=$(now_ms)
  if [[ $event == CLOSE ]]; then
    "$wine" "$console_event" datumkontroll.com 2 >/dev/null 2>"$scratch/event-err" ||
      fail "$name: the event delivered" "$(cat "$scratch/event-err")"
  else
    kill -INT "$pid"
  fi
  for _ in $(seq 1200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      break
    fi
    sleep 0.05
  done
  ended=$(now_ms)
  [[ $status == timeout ]] && kill -KILL "$pid" 2>/dev/null
  thaw
  echo "$name: ended $((ended - began)) ms after the event"
  expect "$name: status" "$status" "$expected"
  if ((ended - began < bound_ms)); then
    pass "$name: within $bound_ms ms"
  else
    fail "$name" "it took $((ended - began)) ms"
  fi
  [[ ! -e $scratch/Loggar/avbruten.txt ]] || fail "$name" "the output was left behind"
  rm -f "$scratch/Loggar/avbruten.txt"
  # The server would go on with B_SLOW for hours: the next check begins
  # with a server restarted, its port, SYSDBA and databases kept.
  bash "$root/scripts/fbserver.sh" restart "$scratch/server" >/dev/null
}
for client in "${clients[@]}"; do
  stop_check "$client" INT 130
  stop_check "$client" CLOSE 143
done

finish
