#!/usr/bin/env bash
# Checks the Windows Firebird client built by scripts/windows/build-fbclient.sh
# under Wine against a real Firebird 3 server on loopback (scripts/fbserver.sh,
# the Linux tests' server): a small Windows program loads fbclient.dll by
# name, attaches with SRP over an encrypted wire, and reads back a row that
# the host's client wrote with values new each run; then the same with wire
# compression, and a wrong password must be refused. Wine's own user32 loads
# Wine's zlib1.dll before the program starts, so under Wine the compression
# runs on that one, not on the copy from Debian's libz-mingw-w64 beside the
# client (forcing the copy breaks Wine's own processes).
#
#   tests/windows/fbclient_test.sh [x86_64|i686]
#
# Uses the Wine prefix in WINEPREFIX when there is one, else makes its own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
arch=${1:-x86_64}
# shellcheck source=../../scripts/windows/arch.sh
source "$root/scripts/windows/arch.sh"
windows_arch "$arch"
prefix=$(bash "$root/scripts/windows/build-fbclient.sh" "$arch")

# shellcheck source=outcomes.sh
source "$root/tests/windows/outcomes.sh"
# shellcheck source=scratch.sh
source "$root/tests/windows/scratch.sh"
make_scratch fbclient-test
trap remove_scratch EXIT

# The host's ibase.h serves Windows too, as in the program's own build.
mkdir -p "$scratch/include" "$scratch/bin"
cp /usr/include/ibase.h "$scratch/include/"
"$triple-gcc-posix" -O1 -Wall -Werror -I"$scratch/include" \
  -o "$scratch/bin/read_one_row.exe" "$root/tests/windows/read_one_row.c"
# The program finds the library in its own folder, as the program would.
cp "$prefix"/bin/*.dll "$scratch/bin/"

start_test_server
database=$address:$scratch/check.fdb

# Values new each run, so that only a client that really read the row can
# print them.
token=$(od -An -N8 -tx8 /dev/urandom | tr -d ' \n')
day=$(date -u -d "2000-01-01 + $((RANDOM % 9000)) days" +%Y-%m-%d)
env -u ISC_USER -u ISC_PASSWORD isql-fb -q -bail >/dev/null <<SQL
CREATE DATABASE '$database' USER 'SYSDBA' PASSWORD '$password';
CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, D DATE, S VARCHAR(40));
COMMIT;
INSERT INTO T VALUES (1, DATE '$day', '$token');
INSERT INTO T VALUES (2, DATE '$day' + 1, 'not this one');
COMMIT;
SQL

unset DISPLAY WINEPATH
# shellcheck source=../../scripts/windows/wine_prefix.sh
source "$root/scripts/windows/wine_prefix.sh"
use_or_make_prefix "$scratch"

read_row() { # QUERY [CONFIG]; the password on stdin
  "$wine" "$scratch/bin/read_one_row.exe" fbclient.dll "$database" SYSDBA "$@"
}
row_query="SELECT CAST(S || ' ' || CAST(D AS VARCHAR(10)) AS VARCHAR(80)) FROM T WHERE ID = 1"
wire_query="SELECT CAST(MON\$AUTH_METHOD || ' ' || RDB\$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED') || ' '
  || RDB\$GET_CONTEXT('SYSTEM', 'WIRE_COMPRESSED') AS VARCHAR(80))
  FROM MON\$ATTACHMENTS WHERE MON\$ATTACHMENT_ID = CURRENT_CONNECTION"

cd "$scratch/bin"
if out=$(read_row "$row_query" <<<"$password" | tr -d '\r'); then
  [[ $out == "$token $day" ]] || fail "read '$out', the row holds '$token $day'"
else
  fail "reading the row failed"
fi

if out=$(read_row "$wire_query" <<<"$password" | tr -d '\r'); then
  [[ $out == "Srp TRUE FALSE" ]] || fail "attachment: '$out', expected SRP, encrypted, not compressed"
else
  fail "reading the attachment's wire failed"
fi

if out=$(read_row "$wire_query" "WireCompression = true" <<<"$password" | tr -d '\r'); then
  [[ $out == "Srp TRUE TRUE" ]] || fail "attachment: '$out', expected SRP, encrypted and compressed"
else
  fail "attaching with wire compression failed"
fi
if out=$(read_row "$row_query" "WireCompression = true" <<<"$password" | tr -d '\r'); then
  [[ $out == "$token $day" ]] || fail "compressed: read '$out', the row holds '$token $day'"
else
  fail "reading the row over a compressed wire failed"
fi

if out=$(read_row "$row_query" <<<"wrong-$password" 2>&1 | tr -d '\r'); then
  fail "a wrong password was accepted: $out"
else
  [[ $out == *"Your user name and password are not defined"* ]] ||
    fail "a wrong password gave: $out"
fi

exit_on_failures "fbclient under Wine"
echo "fbclient under Wine: all passed ($prefix)"
