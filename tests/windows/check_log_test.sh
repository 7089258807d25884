#!/usr/bin/env bash
# The Windows program's whole check against the Linux program's: a database
# this script makes on the test server (scripts/fbserver.sh), read once by the
# Linux program (build/app/datumkontroll) and once by datumkontroll.com from
# the zip under Wine, with fbclient.dll beside it as a suite would have its
# client, both with the same regional formats. Their logs must be the same,
# byte for byte: the same findings, texts, lengths, key values (Windows-1252
# on both) and line ends.
#
#   tests/windows/check_log_test.sh ZIP
#
# DK_CHECK_LOCALE and DK_CHECK_SHORT_DATE choose other formats than en_US
# and M/d/yy (another short date for Windows alone must make the logs
# differ); DK_KEEP=1 keeps the scratch folder with both logs.
#
# The formats: Linux takes them from the locale (LC_ALL, through Qt's locale
# data), Windows from the user's regional settings, which Wine derives from
# the same LC_ALL. en_US is chosen because its short dates and its 12-hour
# time give texts of many lengths other than 10 or 19: findings to compare.
# The two systems' data for en_US differ in one point, the short date: "M/d/yy"
# in Qt's data, "M/d/yyyy" in Windows' (and Wine's). That is no fault of
# either program: each takes what its system says. So the Windows user's own
# setting (HKCU\Control Panel\International, sShortDate) is set to the Linux
# one, as a Windows user may set it; the Windows program reads the user's own
# settings, so the logs must then agree byte for byte.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
zip=$(realpath "$1")
# shellcheck source=../../scripts/windows/arch.sh
source "$root/scripts/windows/arch.sh"
arch=$(arch_of_name "$zip")
windows_arch "$arch"
locale=${DK_CHECK_LOCALE:-en_US.UTF-8}

# shellcheck source=linux_reference.sh
source "$root/tests/windows/linux_reference.sh"

# shellcheck source=outcomes.sh
source "$root/tests/windows/outcomes.sh"
# shellcheck source=scratch.sh
source "$root/tests/windows/scratch.sh"
make_scratch check-log-test
trap remove_scratch EXIT

start_test_server
# The suite's database (tests/windows/suite_database.sh), with findings
# under these formats, named with spaces and å ä ö.
# shellcheck source=suite_database.sh
source "$root/tests/windows/suite_database.sh"
make_suite_database "$scratch" "$address" "$password"
database=$suite_database
mkdir -p "$scratch/Loggar Åäö"

# The program folder as the zip gives it, in a suite's folder with a space
# and å ä ö in its name, with the Firebird client beside it, and tovek.ini
# naming the database as the suite writes it (Windows-1252, CR LF).
program="$scratch/Tovek Åäö"
# shellcheck source=suite_program.sh
source "$root/tests/windows/suite_program.sh"
zip_suite_program "$program" "$zip" "$fbclient/bin"

# shellcheck source=../../scripts/windows/wine_prefix.sh
source "$root/scripts/windows/wine_prefix.sh"
use_or_make_prefix "$scratch"
unset DISPLAY
# The first process under a locale other than the prefix's own makes Wine
# take that locale's settings afresh, dropping the user's own; reg is that one.
LC_ALL=$locale LANG=$locale "$wine" reg add 'HKCU\Control Panel\International' \
  /v sShortDate /t REG_SZ /d "${DK_CHECK_SHORT_DATE:-M/d/yy}" /f >/dev/null 2>&1

# The Windows name of the log is written out here: winepath would be a Wine
# process under the caller's locale, which resets the settings set above.
run_linux() { # OUTPUT
  env -u ISC_USER LC_ALL=$locale LANG=$locale ISC_PASSWORD=$password \
    "$linux_program" --check --database "$database" --output "$1" --quiet
}
run_windows() { # OUTPUT
  (cd "$program" && env -u ISC_USER LC_ALL=$locale LANG=$locale ISC_PASSWORD=$password \
    "$wine" ./datumkontroll.com --check --output "$1" --quiet)
}

linux_log="$scratch/Loggar Åäö/linux logg.txt"
windows_log="$scratch/Loggar Åäö/windows logg.txt"
status=0
run_linux "$scratch/Loggar Åäö/linux logg.txt" || status=$?
[[ $status -eq 1 ]] || fail "Linux program: exit status $status, expected 1 (findings)"
status=0
run_windows "Z:${scratch//\//\\}\\Loggar Åäö\\windows logg.txt" || status=$?
[[ $status -eq 1 ]] || fail "Windows program: exit status $status, expected 1 (findings)"

# Equal logs mean something only when they hold findings, among them the
# key values in Windows-1252 ("€" is 0x80 there, "–" 0x96), and are whole.
if [[ -f $linux_log ]]; then
  findings=$(grep -c '=' "$linux_log" || true)
  ((findings >= 5)) || fail "the Linux log holds $findings findings, expected 5 or more"
  LC_ALL=C grep -q $'^ .*\x80 rad 1 .*LEVERANS=' "$linux_log" ||
    fail "the Linux log has no finding keyed by \"€ rad 1\" in Windows-1252"
  [[ $(tail -c 7 "$linux_log" | od -An -c | tr -d ' \n') == 'Klar.\r\n' ]] ||
    fail "the Linux log does not end with \"Klar.\" and CR LF"
fi
if [[ -f $linux_log && -f $windows_log ]]; then
  if cmp "$linux_log" "$windows_log"; then
    echo "PASS: --check under Wine writes the Linux program's log byte for byte ($(wc -c <"$linux_log") bytes)"
  else
    fail "the logs differ"
    diff <(iconv -f WINDOWS-1252 -t UTF-8 "$linux_log") \
      <(iconv -f WINDOWS-1252 -t UTF-8 "$windows_log") >&2 || true
  fi
else
  fail "a log is missing"
fi

exit_on_failures "check log under Wine"
