#!/usr/bin/env bash
# The benchmark in one command: builds what it needs, makes (once) the
# databases under the build folder, runs every variant on the same tables in
# the same run, interleaved, several times, and prints medians, ranges and
# ratios, the share of rows the check's reading lets through, then the memory
# and saving figures and whether the targets hold.
#
#   bench/run.sh [--10m] [--rows N] [--wide-rows N] [--tables N] [--reps R] [--small] [--no-build]
#
#   --10m        10 million rows in the main database instead of 2 million
#   --wide-rows  rows of the wide table (500,000)
#   --tables     tables of the database of small tables (2,000)
#   --small      tiny sizes and one repetition, figures not judged (the test run)
#   --no-build   use the programs as built (the test run builds them beforehand)
#
# The databases: the main one (four tables of dates, a number and a short
# text, 1 % of the values findings); the wide table (the same dates beside 30
# text columns the check does not need); many small tables (what a run pays
# per table); the heavy one (the main layout with a third of the values
# findings, a million findings at 1 million rows: what the window pays per
# finding). Every ratio is taken within one repetition, against the plain
# "select *" fetch loop (or the engine's count(*) floor) of the same database
# and connection kind.
#
# The build folder is $DK_BUILD_DIR, by default build-bench/: the benchmark
# wants an optimised build that nobody else rebuilds half-way through a run,
# and its cached databases (gigabytes at 10 million rows) stay out of the
# build/ folder that test.sh and the other developers clean and rebuild.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export DK_BUILD_DIR=${DK_BUILD_DIR:-$root/build-bench}
build=$DK_BUILD_DIR

rows=2000000
wide_rows=500000
tables=2000
reps=7
small=0
do_build=1
usage() {
    echo "usage: bench/run.sh [--10m] [--rows N] [--wide-rows N] [--tables N] [--reps R] [--small] [--no-build]" >&2
    exit 2
}
while (($#)); do
    case $1 in
    --10m) rows=10000000 ;;
    --rows) rows=$2; shift ;;
    --wide-rows) wide_rows=$2; shift ;;
    --tables) tables=$2; shift ;;
    --reps) reps=$2; shift ;;
    --small) small=1 ;;
    --no-build) do_build=0 ;;
    *) usage ;;
    esac
    shift
done
mem_small=250000
mem_big=4000000
save_lines=1000000
save_reps=5
heavy_rows=1000000
table_findings=1000000
if ((small)); then
    rows=3000 wide_rows=2000 tables=40 reps=1 mem_small=1000 mem_big=4000 save_lines=2000 save_reps=1
    heavy_rows=3000 table_findings=2000
fi

if ((do_build)); then
    bash "$root/scripts/build.sh" make_bench_db fetch_limit check_run window_run datumkontroll >/dev/null
fi
bin=$build/bench
data=$build/bench-data
((small)) && data=$build/bench-data/small
mkdir -p "$data"
export QT_QPA_PLATFORM=offscreen

# make_db NAME GENERATOR_ARGUMENTS...: the database file, made once and kept.
make_db() {
    local file=$data/$1.fdb
    shift
    if [[ ! -f $file || ! -f $file.info ]]; then
        echo "making $file ($*) ..." >&2
        "$bin/make_bench_db" --out "$file" "$@" >&2
    fi
    printf '%s' "$file"
}
info() { sed -n "s/^$2=//p" "$1.info"; }

main_db=$(make_db "bench-$rows" --rows "$rows" --finding-rows "$rows")
wide_db=$(make_db "wide-$wide_rows" --layout wide --rows "$wide_rows")
tables_db=$(make_db "tables-$tables" --layout tables --tables "$tables")
heavy_db=$(make_db "heavy-$heavy_rows" --rows "$heavy_rows" --finding-permille 334)
# Memory: the same findings (those of the first $mem_small rows) in a small
# and a big database, so the difference is what the table size costs; and the
# big one with findings all through, for what a long log holds.
mem_small_db=$(make_db "mem-$mem_small" --rows "$mem_small" --finding-rows "$mem_small")
mem_big_db=$(make_db "mem-$mem_big-few" --rows "$mem_big" --finding-rows "$mem_small")
mem_full_db=$(make_db "mem-$mem_big" --rows "$mem_big" --finding-rows "$mem_big")
expected_rows=$(info "$main_db" rows)
expected_lines=$(info "$main_db" log_lines)
wide_lines=$(info "$wide_db" log_lines)
tables_rows=$(info "$tables_db" rows)
tables_lines=$(info "$tables_db" log_lines)
heavy_lines=$(info "$heavy_db" log_lines)
# Under formats where nothing is a finding the log is "Klar." and that none was found.
no_finding_lines=2

server=$data/fbserver
stop_server() { bash "$root/scripts/fbserver.sh" stop "$server" >/dev/null 2>&1 || true; }
trap stop_server EXIT
bash "$root/scripts/fbserver.sh" start "$server" >&2
password=$(<"$server/password")
address="127.0.0.1/$(<"$server/port")"
remote=$address:$main_db
remote_wide=$address:$wide_db

results=$(mktemp -d)
trap 'stop_server; rm -rf "$results"' EXIT

# The Windows programs, when their builds are there (scripts/windows/build.sh
# [i686] and the client of scripts/windows/build-fbclient.sh of each width):
# their --check under Wine against the Linux program's, all whole processes
# on the main database through the same server, under the same regional
# formats; the 32-bit one where Wine runs 32-bit programs here. Not in the
# small run of the tests, unless DK_BENCH_WINDOWS=1 asks for it.
declare -A windows_program=() windows_loader=()
windows_keys=()
windows_folder=$data/windows
# windows_build KEY BITS ARCH LOADER: that build's program folder with its
# client beside it, when both are there.
windows_build() {
    local key=$1 bits=$2 arch=$3 loader=$4 zip client program
    zip=$(ls "$root"/build-win"$bits"/datumkontroll-*-win"$bits".zip 2>/dev/null | head -n 1 || true)
    client=$(ls -d /var/cache/datumkontroll-windows/fbclient-*-"$arch"-* 2>/dev/null | head -n 1 || true)
    [[ -n $zip && -f $client/bin/fbclient.dll && -x $loader ]] || return 0
    "$loader" --version >/dev/null 2>&1 || return 0
    unzip -q "$zip" -d "$windows_folder/$key"
    program=$(dirname "$(find "$windows_folder/$key" -name datumkontroll.com)")
    cp "$client"/bin/*.dll "$program/"
    windows_program[$key]=$program
    windows_loader[$key]=$loader
    windows_keys+=("$key")
}
if ((!small || ${DK_BENCH_WINDOWS:-0})); then
    rm -rf "$windows_folder"
    mkdir -p "$windows_folder"
    windows_build xws 64 x86_64 /usr/lib/wine/wine64
    windows_build xw3 32 i686 /usr/lib/wine/wine
fi
if ((${#windows_keys[@]})); then
    # shellcheck source=../scripts/windows/wine_prefix.sh
    source "$root/scripts/windows/wine_prefix.sh"
    # Qt's data for en_US has the short date M/d/yy, Windows' M/d/yyyy: the
    # Windows user's own short date is set to Qt's (as check_log_test.sh
    # does), so that all the programs write the same log. The first process
    # under the runs' locale sets the prefix's formats from it; reg is that one.
    (
        wine_settings "$windows_folder/wine" "$windows_folder/home"
        make_prefix
        LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\International' \
            /v sShortDate /t REG_SZ /d M/d/yy /f >/dev/null 2>&1
    )
    trap 'stop_server; rm -rf "$results"; WINEPREFIX=$windows_folder/wine /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
fi
# timed_process KEY STATUS COMMAND...: runs one whole process, its standard
# error in $results/err, wants it to end with STATUS, and keeps its time in
# seconds among KEY's.
timed_process() {
    local key=$1 expected=$2 started status=0 seconds
    shift 2
    started=$(now_ns)
    "$@" 2>"$results/err" || status=$?
    seconds=$(awk -v a="$started" -v b="$(now_ns)" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
    [[ $status -eq $expected ]] || { echo "variant $key ended with $status: $(<"$results/err")" >&2; exit 1; }
    echo "$seconds" >>"$results/$key"
}
# whole_check KEY PROGRAM...: the time of one whole --check process with
# findings (status 1), whose log must be the reference log byte for byte
# (under en_US formats nearly every value of the main database is a
# finding, so the log has about a line per row). The reference is the
# Linux program's, made once before the timed runs.
whole_check() {
    local key=$1
    shift
    timed_process "$key" 1 env -u ISC_USER ISC_PASSWORD="$password" LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 "$@" \
        --check --database "$remote" --output "$results/$key.log" --quiet
    if [[ $key != reference ]] && ! cmp -s "$results/reference.log" "$results/$key.log"; then
        echo "variant $key wrote another log than the Linux program ($(wc -l <"$results/$key.log") lines," \
            "the Linux program $(wc -l <"$results/reference.log"))" >&2
        exit 1
    fi
}
# whole_check_nothing KEY LOCALE PROGRAM_ARGUMENTS...: the time of one whole
# --check process on the main database, embedded, under formats that rule out
# every finding (status 0, the log's two closing lines).
whole_check_nothing() {
    local key=$1 locale=$2
    shift 2
    timed_process "$key" 0 env -u LC_TIME LC_ALL="$locale" LANG="$locale" "$build/app/datumkontroll" \
        --check --database "$main_db" --output "$results/$key.log" --quiet "$@"
    [[ $(wc -l <"$results/$key.log") -eq $no_finding_lines ]] ||
        { echo "variant $key wrote $(wc -l <"$results/$key.log") lines, expected $no_finding_lines" >&2; exit 1; }
}
# The Swedish formats given on the command line, over the bench's own (check_run)
# and over en_US's, which find (the program).
given_formats=(--date-format yyyy-MM-dd --time-format HH:mm:ss)
windows_check() { # KEY
    (cd "${windows_program[$1]}" && WINEPREFIX=$windows_folder/wine HOME=$windows_folder/home WINEDEBUG=-all \
        whole_check "$1" "${windows_loader[$1]}" ./datumkontroll.com)
}

field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }

# measure KEY EXPECT_FIELD EXPECTED command...: runs it, checks the count and keeps its seconds.
measure() {
    local key=$1 what=$2 expected=$3 out got
    shift 3
    if ! out=$("$@" 2>"$results/err"); then
        echo "variant $key failed: $(<"$results/err")" >&2
        exit 1
    fi
    got=$(field "$what" "$out")
    if [[ $got != "$expected" ]]; then
        echo "variant $key read $what=$got, expected $expected" >&2
        exit 1
    fi
    field seconds "$out" >>"$results/$key"
    field hwm_kb "$out" >>"$results/$key.kb"
}

now_ns() { date +%s%N; }
isql_script=$results/select.sql
isql_connect=$results/connect.sql
for table in $(isql-fb -q -ch ISO8859_1 "$main_db" <<<"set heading off; select rdb\$relation_name from rdb\$relations where rdb\$view_blr is null and rdb\$system_flag = 0;"); do
    printf 'select * from %s;\n' "$table"
done >"$isql_script"
echo "select 1 from rdb\$database;" >"$isql_connect"
# isql-fb gives no time of its own: the whole process is timed, and apart
# from it one that only attaches and selects one row.
isql_time() {
    local key=$1 script=$2 start
    start=$(now_ns)
    isql-fb -q -ch ISO8859_1 -i "$script" "$main_db" >/dev/null 2>"$results/err" ||
        { echo "isql-fb failed: $(<"$results/err")" >&2; exit 1; }
    [[ ! -s $results/err ]] || { echo "isql-fb: $(<"$results/err")" >&2; exit 1; }
    echo "$((($(now_ns) - start) / 1000))" | awk '{ printf "%.4f\n", $1 / 1e6 }' >>"$results/$key"
}

echo "main: $expected_rows rows in $(info "$main_db" tables) tables, $(info "$main_db" findings) findings;" \
    "wide: $(info "$wide_db" rows) rows, $(info "$wide_db" findings) findings;" \
    "small tables: $(info "$tables_db" tables) of $((tables_rows / $(info "$tables_db" tables))) rows;" \
    "repetitions: $reps" >&2
# The keys: m main, w wide, t small tables; f fetch loop, k count(*) floor,
# c check as shipped, n check without the prefilter, a check reading
# "select *", s check under formats with no finding; e embedded, s server.
# v1e v2e v3e v4e v1s v2s are the main database's as they always were.
run_variant() {
    case $1 in
    v1e) measure v1e rows "$expected_rows" "$bin/fetch_limit" "$main_db" ;;
    v2e) measure v2e lines "$expected_lines" "$bin/check_run" "$main_db" ;;
    v3e) measure v3e lines "$expected_lines" "$bin/window_run" run "$main_db" ;;
    v4e)
        isql_time v4e "$isql_script"
        isql_time v4c "$isql_connect"
        ;;
    v1s) measure v1s rows "$expected_rows" "$bin/fetch_limit" "$remote" "$password" ;;
    v2s) measure v2s lines "$expected_lines" "$bin/check_run" "$remote" "$password" ;;
    mne) measure mne lines "$expected_lines" "$bin/check_run" --no-prefilter "$main_db" ;;
    mae) measure mae lines "$expected_lines" "$bin/check_run" --select-all "$main_db" ;;
    mke) measure mke rows "$expected_rows" "$bin/fetch_limit" --count "$main_db" ;;
    mse) measure mse lines "$no_finding_lines" "$bin/check_run" --formats swedish "$main_db" ;;
    mge) measure mge lines "$no_finding_lines" "$bin/check_run" "${given_formats[@]}" "$main_db" ;;
    xse) whole_check_nothing xse sv_SE.UTF-8 ;;
    xge) whole_check_nothing xge en_US.UTF-8 "${given_formats[@]}" ;;
    mns) measure mns lines "$expected_lines" "$bin/check_run" --no-prefilter "$remote" "$password" ;;
    mks) measure mks rows "$expected_rows" "$bin/fetch_limit" --count "$remote" "$password" ;;
    wfe) measure wfe rows "$wide_rows" "$bin/fetch_limit" "$wide_db" ;;
    wce) measure wce lines "$wide_lines" "$bin/check_run" "$wide_db" ;;
    wne) measure wne lines "$wide_lines" "$bin/check_run" --no-prefilter "$wide_db" ;;
    wke) measure wke rows "$wide_rows" "$bin/fetch_limit" --count "$wide_db" ;;
    wfs) measure wfs rows "$wide_rows" "$bin/fetch_limit" "$remote_wide" "$password" ;;
    wcs) measure wcs lines "$wide_lines" "$bin/check_run" "$remote_wide" "$password" ;;
    wns) measure wns lines "$wide_lines" "$bin/check_run" --no-prefilter "$remote_wide" "$password" ;;
    wks) measure wks rows "$wide_rows" "$bin/fetch_limit" --count "$remote_wide" "$password" ;;
    tfe) measure tfe rows "$tables_rows" "$bin/fetch_limit" "$tables_db" ;;
    tce) measure tce lines "$tables_lines" "$bin/check_run" "$tables_db" ;;
    hce) measure hce lines "$heavy_lines" "$bin/check_run" "$heavy_db" ;;
    hwe) measure hwe lines "$heavy_lines" "$bin/window_run" run "$heavy_db" ;;
    xls) whole_check xls "$build/app/datumkontroll" ;;
    xws | xw3) windows_check "$1" ;;
    esac
}
# Each repetition starts one variant later, so that no variant always runs
# right after the same neighbour (the server winding down, a cold cache).
variants=(v1e v2e v3e v4e v1s v2s mne mae mke mse mge xse xge mns mks wfe wce wne wke wfs wcs wns wks tfe tce hce hwe)
if ((${#windows_keys[@]})); then
    variants+=(xls "${windows_keys[@]}")
    whole_check reference "$build/app/datumkontroll"
fi
for ((r = 0; r < reps; r++)); do
    echo "repetition $((r + 1)) of $reps" >&2
    for ((k = 0; k < ${#variants[@]}; k++)); do
        run_variant "${variants[(k + r) % ${#variants[@]}]}"
    done
done

# The share of rows each check variant's reading lets through, counted apart
# from the timed runs: check_run --shares runs the check once more and then
# has the engine count the rows of every table and those its statements hand
# out.
shares() {
    local key=$1 expected=$2 out
    shift 2
    if ! out=$("$bin/check_run" --shares "$@" 2>"$results/err"); then
        echo "shares of $key failed: $(<"$results/err")" >&2
        exit 1
    fi
    [[ $(field lines "$out") == "$expected" ]] ||
        { echo "shares of $key: lines=$(field lines "$out"), expected $expected" >&2; exit 1; }
    printf '%s %s %s\n' "$(field fetched "$out")" "$(field rows "$out")" "$(field walked "$out")" >"$results/$key.shares"
}
echo "counting the rows each check variant lets through" >&2
shares v2e "$expected_lines" "$main_db"
shares mne "$expected_lines" --no-prefilter "$main_db"
shares mae "$expected_lines" --select-all "$main_db"
shares mse "$no_finding_lines" --formats swedish "$main_db"
shares mge "$no_finding_lines" "${given_formats[@]}" "$main_db"
shares v2s "$expected_lines" "$remote" "$password"
shares mns "$expected_lines" --no-prefilter "$remote" "$password"
shares wce "$wide_lines" "$wide_db"
shares wne "$wide_lines" --no-prefilter "$wide_db"
shares wcs "$wide_lines" "$remote_wide" "$password"
shares wns "$wide_lines" --no-prefilter "$remote_wide" "$password"
shares tce "$tables_lines" "$tables_db"

for ((r = 1; r <= (small ? 1 : 3); r++)); do
    measure m_small lines "$(info "$mem_small_db" log_lines)" "$bin/check_run" "$mem_small_db"
    measure m_big lines "$(info "$mem_big_db" log_lines)" "$bin/check_run" "$mem_big_db"
    measure m_full lines "$(info "$mem_full_db" log_lines)" "$bin/check_run" "$mem_full_db"
done

# The window's table of findings at scale: memory per finding, sort, filter, scroll.
for ((r = 1; r <= (small ? 1 : 3); r++)); do
    out=$("$bin/window_run" table "$table_findings" 2>"$results/err") ||
        { echo "the table failed: $(<"$results/err")" >&2; exit 1; }
    for k in bytes_per_finding sort filter scroll_ms; do field "$k" "$out" >>"$results/t_$k"; done
done

"$bin/window_run" save "$data/save" "$save_lines" "$save_reps" >"$results/save" ||
    { echo "saving failed" >&2; exit 1; }
for k in save plain plain_fsync; do
    while read -r line; do field "$k" "$line"; done <"$results/save" >"$results/s_$k"
done

stop_server

# Statistics over one file of numbers.
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
minimum() { sort -g "$1" | head -n 1; }
maximum() { sort -g "$1" | tail -n 1; }
# Median over the repetitions of A's time divided by B's in the same repetition.
paired_ratio() {
    paste "$results/$1" "$results/$2" | awk '{ print $1 / $2 }' >"$results/ratio"
    median "$results/ratio"
}

# Median over the repetitions of (A's time - B's) per table in ms, in the same repetition.
paired_per_table_ms() {
    paste "$results/$1" "$results/$2" | awk -v n="$3" '{ print ($1 - $2) / n * 1000 }' >"$results/ratio"
    median "$results/ratio"
}
# "median (min-max)" of the paired ratio of A to B.
ratio_text() {
    [[ -n $2 ]] || return 0
    printf '%.3f (%.3f-%.3f)' "$(paired_ratio "$1" "$2")" "$(minimum "$results/ratio")" "$(maximum "$results/ratio")"
}

printf '\n%-36s %-24s %9s  %s\n' "" "   seconds" "" "ratio in each repetition, median (min-max)"
printf '%-36s %8s %-15s %9s  %-22s %-22s\n' "variant" "median" " min-max" "rows/s" "to the fetch loop" "to the floor"
# row KEY LABEL ROWS [FETCH_KEY [FLOOR_KEY [NOTE]]]
row() {
    local key=$1 label=$2 n=$3 fetch=${4:-} floor=${5:-} note=${6:-}
    printf '  %-34s %8.3f %7.3f-%-7.3f %9.0f  %-22s %-22s %s\n' "$label" "$(median "$results/$key")" \
        "$(minimum "$results/$key")" "$(maximum "$results/$key")" \
        "$(awk -v n="$n" -v s="$(median "$results/$key")" 'BEGIN { print n / s }')" \
        "$(ratio_text "$key" "$fetch")" "$(ratio_text "$key" "$floor")" "$note"
}
paste "$results/v4e" "$results/v4c" | awk '{ printf "%.4f\n", $1 - $2 }' >"$results/v4n"
small_tables=$(info "$tables_db" tables)
echo "main: $expected_rows rows in $(info "$main_db" tables) tables, $(info "$main_db" findings) findings, embedded"
row v1e "fetch loop (select *)" "$expected_rows"
row mke "floor (select count(*))" "$expected_rows" v1e
row v2e "check" "$expected_rows" v1e mke
row mne "check --no-prefilter" "$expected_rows" v1e mke
row mae "check --select-all" "$expected_rows" v1e mke
row mse "check --formats swedish" "$expected_rows" v1e mke
row mge "check, Swedish formats given" "$expected_rows" v1e mke "to --formats swedish: $(ratio_text mge mse)"
row v3e "window (offscreen)" "$expected_rows" v1e "" "to the check: $(ratio_text v3e v2e)"
row v4e "isql-fb, whole process" "$expected_rows" v1e
row v4n "isql-fb, less start+attach" "$expected_rows" v1e
echo "main, embedded: the whole program's --check under formats with no finding"
row xse "LC_ALL=sv_SE.UTF-8" "$expected_rows" v1e
row xge "en_US, both options given" "$expected_rows" v1e "" "to sv_SE: $(ratio_text xge xse)"
echo "main, through the server"
row v1s "fetch loop (select *)" "$expected_rows" "" "" "to the embedded one: $(ratio_text v1s v1e)"
row mks "floor (select count(*))" "$expected_rows" v1s
row v2s "check" "$expected_rows" v1s mks
row mns "check --no-prefilter" "$expected_rows" v1s mks
if ((${#windows_keys[@]})); then
    echo "main, through the server: the whole program's --check, en_US formats"
    row xls "Linux program" "$expected_rows" v1s
    if [[ -n ${windows_program[xws]:-} ]]; then
        row xws "Windows program under Wine" "$expected_rows" v1s "" "to the Linux program: $(ratio_text xws xls)"
    fi
    if [[ -n ${windows_program[xw3]:-} ]]; then
        row xw3 "32-bit Windows program under Wine" "$expected_rows" v1s "" "to the Linux program: $(ratio_text xw3 xls)"
    fi
fi
echo "wide: $wide_rows rows of 3 dates and 30 texts, $(info "$wide_db" findings) findings, embedded"
row wfe "fetch loop (select *)" "$wide_rows"
row wke "floor (select count(*))" "$wide_rows" wfe
row wce "check" "$wide_rows" wfe wke
row wne "check --no-prefilter" "$wide_rows" wfe wke
echo "wide, through the server"
row wfs "fetch loop (select *)" "$wide_rows" "" "" "to the embedded one: $(ratio_text wfs wfe)"
row wks "floor (select count(*))" "$wide_rows" wfs
row wcs "check" "$wide_rows" wfs wks
row wns "check --no-prefilter" "$wide_rows" wfs wks
echo "heavy: $heavy_rows rows, $(info "$heavy_db" findings) findings, embedded"
row hce "check" "$heavy_rows"
row hwe "window (offscreen)" "$heavy_rows" "" "" "to the check: $(ratio_text hwe hce)"
echo "$small_tables small tables of $((tables_rows / small_tables)) rows, embedded"
row tfe "fetch loop (select *)" "$tables_rows"
row tce "check" "$tables_rows" tfe "" \
    "beyond the fetch loop: $(printf '%.3f' "$(paired_per_table_ms tce tfe "$small_tables")") ms per table"

printf '\nrows the statements of each check variant hand out (count(*) under its condition):\n'
share() {
    local fetched total walked
    read -r fetched total walked <"$results/$1.shares"
    printf '  %-38s let through %9d of %9d rows (%7.3f%%); the engine walked %d\n' "$2" "$fetched" "$total" \
        "$(awk -v a="$fetched" -v b="$total" 'BEGIN { print b ? 100 * a / b : 0 }')" "$walked"
}
share v2e "main, check, embedded"
share mne "main, check --no-prefilter, embedded"
share mae "main, check --select-all, embedded"
share mse "main, check --formats swedish"
share mge "main, check, Swedish formats given"
share v2s "main, check, server"
share mns "main, check --no-prefilter, server"
share wce "wide, check, embedded"
share wne "wide, check --no-prefilter, embedded"
share wcs "wide, check, server"
share wns "wide, check --no-prefilter, server"
share tce "small tables, check, embedded"

kb() { median "$results/$1.kb"; }
printf '\npeak resident memory of the check (VmHWM, median of %d):\n' "$(wc -l <"$results/m_small.kb")"
printf '  %9d rows, %6d findings: %7d kB\n' "$mem_small" "$(info "$mem_small_db" findings)" "$(kb m_small)"
printf '  %9d rows, %6d findings: %7d kB  (%+d kB)\n' "$mem_big" "$(info "$mem_big_db" findings)" "$(kb m_big)" \
    "$(($(kb m_big) - $(kb m_small)))"
printf '  %9d rows, %6d findings: %7d kB  (%+d kB; the log keeps every line)\n' "$mem_big" \
    "$(info "$mem_full_db" findings)" "$(kb m_full)" "$(($(kb m_full) - $(kb m_small)))"

printf '\nsaving a log of %d lines (%s bytes), median of %d:\n' "$save_lines" \
    "$(sed -n 's/.*bytes=//p' "$results/save" | head -n 1)" "$save_reps"
paste "$results/s_save" "$results/s_plain" | awk '{ print $1 / $2 }' >"$results/s_ratio"
paste "$results/s_save" "$results/s_plain_fsync" | awk '{ print $1 / $2 }' >"$results/s_ratio_fsync"
printf '  window save function  %8.3f s (%.3f-%.3f)\n' "$(median "$results/s_save")" \
    "$(minimum "$results/s_save")" "$(maximum "$results/s_save")"
printf '  plain write           %8.3f s (%.3f-%.3f)  save/plain %.2f\n' "$(median "$results/s_plain")" \
    "$(minimum "$results/s_plain")" "$(maximum "$results/s_plain")" "$(median "$results/s_ratio")"
printf '  plain write + fsync   %8.3f s (%.3f-%.3f)  save/plain %.2f\n' "$(median "$results/s_plain_fsync")" \
    "$(minimum "$results/s_plain_fsync")" "$(maximum "$results/s_plain_fsync")" "$(median "$results/s_ratio_fsync")"

printf '\nthe window'"'"'s table of %d findings, median of %d (slowest of each run):\n' "$table_findings" \
    "$(wc -l <"$results/t_sort")"
printf '  memory per finding, the view included  %8.1f bytes\n' "$(median "$results/t_bytes_per_finding")"
printf '  sort by a header                       %8.3f s\n' "$(median "$results/t_sort")"
printf '  filter keystroke                       %8.3f s\n' "$(median "$results/t_filter")"
printf '  scroll step                            %8.3f ms\n' "$(median "$results/t_scroll_ms")"

if ((small)); then
    echo; echo "small run: figures not judged"
    exit 0
fi
echo
verdict() { if awk -v a="$2" -v b="$3" 'BEGIN { exit !(a <= b) }'; then echo "  met    $1 ($2 <= $3)"; else echo "  MISSED $1 ($2 > $3)"; fi; }
echo "targets:"
main="$expected_rows rows, 1% findings"
verdict "check/fetch loop, $main, embedded" "$(paired_ratio v2e v1e)" 0.5
verdict "check/fetch loop, $main, server" "$(paired_ratio v2s v1s)" 0.45
verdict "check/fetch loop, wide table, server" "$(paired_ratio wcs wfs)" 0.25
verdict "check/fetch loop, wide table, embedded" "$(paired_ratio wce wfe)" 0.5
verdict "check --no-prefilter/fetch loop, wide table, server" "$(paired_ratio wns wfs)" 0.35
verdict "check --formats swedish/fetch loop, $expected_rows rows, embedded" "$(paired_ratio mse v1e)" 0.05
verdict "check, Swedish formats given/fetch loop, $expected_rows rows, embedded" "$(paired_ratio mge v1e)" 0.05
verdict "(check - fetch loop)/table, $small_tables small tables (s)" \
    "$(awk -v ms="$(paired_per_table_ms tce tfe "$small_tables")" 'BEGIN { printf "%.6f", ms / 1000 }')" 0.001
verdict "window/check, embedded" "$(paired_ratio v3e v2e)" 1.15
verdict "window/check, finding-heavy database, embedded" "$(paired_ratio hwe hce)" 1.15
verdict "table of $table_findings findings: sort (s)" "$(median "$results/t_sort")" 1
verdict "table of $table_findings findings: filter keystroke (s)" "$(median "$results/t_filter")" 0.3
verdict "table of $table_findings findings: scroll step (ms)" "$(median "$results/t_scroll_ms")" 16
verdict "table of $table_findings findings: bytes per finding" "$(median "$results/t_bytes_per_finding")" 300
verdict "memory 4M-250k (kB)" "$(($(kb m_big) - $(kb m_small)))" 10240
# Saving syncs the file before it takes the old one's place, so that a
# crash never leaves half a log: a plain write that syncs too is its match.
verdict "save/plain write + fsync" "$(median "$results/s_ratio_fsync")" 1.5
