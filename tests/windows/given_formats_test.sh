#!/usr/bin/env bash
# --date-format and --time-format of the Windows program against the same
# formats set as the user's own in the regional settings (HKCU\Control
# Panel\International, sShortDate and sTimeFormat), under Wine: for each pair
# the program runs once with the pair in the settings and once with Wine's
# en-US settings and the pair as options. Their logs must be the same byte
# for byte, and so their jsonl, where the diagnosis says "Kort datum" and
# "Lång tid" for the one and the options for the other. Also the error
# lines of formats that cannot be ones.
#
#   tests/windows/given_formats_test.sh ZIP
#
# DK_KEEP=1 keeps the scratch folder with the logs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
zip=$(realpath "$1")
# shellcheck source=../../scripts/windows/arch.sh
source "$root/scripts/windows/arch.sh"
arch=$(arch_of_name "$zip")
windows_arch "$arch"
fbclient=$(bash "$root/scripts/windows/build-fbclient.sh" "$arch")
# One locale for every Wine process: a process under another one would make
# Wine take that locale's settings afresh, dropping the user's own.
export LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8

# shellcheck source=outcomes.sh
source "$root/tests/windows/outcomes.sh"
# shellcheck source=scratch.sh
source "$root/tests/windows/scratch.sh"
make_scratch given-formats-test
trap remove_scratch EXIT

start_test_server
# shellcheck source=suite_database.sh
source "$root/tests/windows/suite_database.sh"
make_suite_database "$scratch" "$address" "$password"

program="$scratch/Tovek"
# shellcheck source=suite_program.sh
source "$root/tests/windows/suite_program.sh"
zip_suite_program "$program" "$zip" "$fbclient/bin"

# shellcheck source=../../scripts/windows/wine_prefix.sh
source "$root/scripts/windows/wine_prefix.sh"
use_or_make_prefix "$scratch"
unset DISPLAY

# settings DATE TIME: the user's own short date and long time.
settings() {
  "$wine" reg add 'HKCU\Control Panel\International' /v sShortDate /t REG_SZ /d "$1" /f >/dev/null 2>&1 &&
    "$wine" reg add 'HKCU\Control Panel\International' /v sTimeFormat /t REG_SZ /d "$2" /f >/dev/null 2>&1
}
# check OUTPUT ERRORS ARGUMENTS...: the status of one --check, its log and errors in files.
check() {
  local output=$1 errors=$2 status=0
  shift 2
  (cd "$program" && env -u ISC_USER ISC_PASSWORD="$password" \
    "$wine" ./datumkontroll.com --check --quiet "$@") >"$output" 2>"$errors" || status=$?
  echo "$status"
}
# The summary without its time, and with the settings' names where the options stand.
summary_of() {
  tail -n 1 "$1" | sed -e 's/"seconds":[0-9.]*/"seconds":0/' \
    -e 's/"dateFormatFrom":"--date-format"/"dateFormatFrom":"Kort datum"/' \
    -e 's/"timeFormatFrom":"--time-format"/"timeFormatFrom":"Lång tid"/'
}

# Wine's en-US formats are the settings of the option runs.
base_date=M/d/yyyy
base_time='h:mm:ss tt'
pairs=(
  "$base_date|$base_time"  # the user's own formats, as the settings show them
  "M/d/yyyy|h:mm:ss AMPM"  # and as the summary shows them
  "yyyy-MM-dd|HH:mm:ss"    # nothing can be a finding
  "d/M/yy|H:mm:ss"
  "dd.MM.yyyy|H.mm.ss"
  "d MMM yyyy|tt hh:mm:ss"
  "'den' d MMMM yyyy|HH 'h' mm"
  "yyyyMMdd|HHmmss"
  "ddd dd-MM-yy|h:mm:ss t"
  "d/M/y|hh:mm"
)
n=0
for pair in "${pairs[@]}"; do
  date=${pair%%|*} time=${pair#*|}
  n=$((n + 1))
  settings "$date" "$time" || fail "$pair: the settings could not be set"
  set_text=$(check "$scratch/$n-set.txt" "$scratch/$n-set.err")
  set_jsonl=$(check "$scratch/$n-set.jsonl" "$scratch/$n-set.err" --format jsonl)
  settings "$base_date" "$base_time" || fail "$pair: the settings could not be set back"
  given_text=$(check "$scratch/$n-given.txt" "$scratch/$n-given.err" --date-format "$date" --time-format "$time")
  given_jsonl=$(check "$scratch/$n-given.jsonl" "$scratch/$n-given.err" --format jsonl \
    --date-format "$date" --time-format "$time")
  [[ $set_text == [01] && $set_text == "$set_jsonl" ]] ||
    fail "$pair: the run with the settings ended with $set_text and $set_jsonl: $(cat "$scratch/$n-set.err")"
  [[ $given_text == "$set_text" && $given_jsonl == "$set_text" ]] ||
    fail "$pair: the run with the options ended with $given_text and $given_jsonl, expected $set_text: $(cat "$scratch/$n-given.err")"
  if ! cmp -s "$scratch/$n-set.txt" "$scratch/$n-given.txt"; then
    fail "$pair: the logs differ"
    diff <(iconv -f WINDOWS-1252 -t UTF-8 "$scratch/$n-set.txt") \
      <(iconv -f WINDOWS-1252 -t UTF-8 "$scratch/$n-given.txt") >&2 || true
  fi
  cmp -s <(head -n -1 "$scratch/$n-set.jsonl") <(head -n -1 "$scratch/$n-given.jsonl") ||
    fail "$pair: the jsonl findings differ"
  grep -q '"dateFormatFrom":"Kort datum","timeFormatFrom":"Lång tid"' "$scratch/$n-set.jsonl" ||
    fail "$pair: the settings' run does not name Kort datum and Lång tid: $(tail -c 200 "$scratch/$n-set.jsonl")"
  grep -q '"dateFormatFrom":"--date-format","timeFormatFrom":"--time-format"' "$scratch/$n-given.jsonl" ||
    fail "$pair: the options' run does not name the options: $(tail -c 200 "$scratch/$n-given.jsonl")"
  [[ $(summary_of "$scratch/$n-set.jsonl") == "$(summary_of "$scratch/$n-given.jsonl")" ]] ||
    fail "$pair: the summaries differ: $(summary_of "$scratch/$n-set.jsonl") / $(summary_of "$scratch/$n-given.jsonl")"
done
found=$(grep -l '"findings":[1-9]' "$scratch"/*-set.jsonl | wc -l)
((found >= 5)) || fail "only $found of the pairs found anything: the comparison shows little"

# A format that cannot be one: one line, status 2, no log.
errors=(
  "--date-format|HH:mm|datumkontroll: --date-format: \"HH:mm\" är inget datumformat: det visar varken dag (d), månad (M) eller år (y)"
  "--time-format|yyyy-MM-dd|datumkontroll: --time-format: \"yyyy-MM-dd\" är inget tidsformat: det visar ingen timme (h eller H)"
  "--time-format||datumkontroll: --time-format: ange ett tidsformat, till exempel HH:mm:ss eller h:mm:ss tt"
)
for row in "${errors[@]}"; do
  IFS='|' read -r option value expected <<<"$row"
  status=$(check "$scratch/error.txt" "$scratch/error.err" "$option" "$value")
  [[ $status == 2 ]] || fail "$option \"$value\": status $status, expected 2"
  [[ ! -s $scratch/error.txt ]] || fail "$option \"$value\": a log was written"
  [[ $(tr -d '\r' <"$scratch/error.err") == "$expected" ]] ||
    fail "$option \"$value\": said \"$(cat "$scratch/error.err")\", expected \"$expected\""
done

exit_on_failures "given formats under Wine"
echo "PASS: --date-format and --time-format under Wine give the logs of the same formats in the regional settings (${#pairs[@]} pairs, $found with findings)"
