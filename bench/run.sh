#!/usr/bin/env bash
# The benchmark in one command: builds what it needs, makes (once) the
# databases under the build folder, runs every variant on the same tables in
# the same run, interleaved, several times, and prints medians, ranges and
# ratios, the share of rows the check's reading lets through, then the memory
# and saving figures and whether the targets hold.
#
#   bench/run.sh [--10m] [--rows N] [--wide-rows N] [--tables N] [--reps R] [--small] [--no-build]
#                [--baseline BUILD_DIR]
#
#   --10m        10 million rows in the main database instead of 2 million
#   --wide-rows  rows of the wide table (500,000)
#   --tables     tables of the database of small tables (2,000)
#   --small      tiny sizes and one repetition, figures not judged (the test run)
#   --no-build   use the programs as built (the test run builds them beforehand)
#   --baseline   the build folder of an earlier tree (its datumkontroll and
#                bench/check_run built): its check beside this tree's, on the
#                main database, the small tables and through the slow link
#
# The databases: the main one (four tables of dates, a number and a short
# text, 1 % of the values findings); the wide table (the same dates beside 30
# text columns the check does not need); many small tables (what a run pays
# per table); 200 small tables (what a run pays per table through a slow
# link); the heavy one (the main layout with a third of the values
# findings, a million findings at 1 million rows: what the window pays per
# finding). Every ratio is taken within one repetition, against the plain
# "select *" fetch loop (or the engine's count(*) floor) of the same database
# and connection kind.
#
# The slow link is bench/slow_link.cpp, a relay on loopback between the
# program and the server that holds back each direction for half the round
# trip (20 and 50 ms), and counts the round trips: an answer after a
# request, on each connection.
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
baseline=
usage() {
    echo "usage: bench/run.sh [--10m] [--rows N] [--wide-rows N] [--tables N] [--reps R] [--small] [--no-build]" \
        "[--baseline BUILD_DIR]" >&2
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
    --baseline) baseline=$(cd "$2" && pwd); shift ;;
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
link_tables=200
# The plain fetch loop through a slow link hands out every row in batches,
# each a round trip: minutes on the main database, so fewer repetitions.
link_fetch_reps=3
if ((small)); then
    rows=3000 wide_rows=2000 tables=40 reps=1 mem_small=1000 mem_big=4000 save_lines=2000 save_reps=1
    heavy_rows=3000 table_findings=2000 link_tables=10
fi
if [[ -n $baseline && ! ( -x $baseline/app/datumkontroll && -x $baseline/bench/check_run ) ]]; then
    echo "bench: no program in $baseline/app/datumkontroll or $baseline/bench/check_run" >&2
    exit 2
fi

if ((do_build)); then
    bash "$root/scripts/build.sh" make_bench_db fetch_limit check_run window_run slow_link datumkontroll >/dev/null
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
link_db=$(make_db "tables-$link_tables" --layout tables --tables "$link_tables")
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
# The slow links, one relay for each round trip, and what ends them.
declare -A link_port=()
link_pids=()
stop_links() { for pid in "${link_pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap 'stop_links; stop_server; rm -rf "$results"' EXIT
for ms in 20 50; do
    "$build/bench/slow_link" --to "127.0.0.1:$(<"$server/port")" --round-trip-ms "$ms" \
        --counts "$results/link$ms.counts" >"$results/link$ms.out" 2>&1 &
    link_pids+=($!)
    for ((wait = 0; wait < 100; wait++)); do
        [[ -s $results/link$ms.out ]] && break
        sleep 0.05
    done
    link_port[$ms]=$(sed -n 's/^port=//p' "$results/link$ms.out")
    [[ -n ${link_port[$ms]} ]] || { echo "the slow link of $ms ms did not start: $(<"$results/link$ms.out")" >&2; exit 1; }
done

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
    trap 'stop_links; stop_server; rm -rf "$results"; WINEPREFIX=$windows_folder/wine /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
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

# link_check KEY MS DATABASE LOG PROGRAM...: one whole --check process
# through the slow link of MS ms (direct through the server for 0), under
# the bench's formats given on the command line (hours without a leading
# zero: 1 % of the main database's values are findings), its log kept as
# LOG for the first run and compared byte for byte with LOG after; the
# round trips it waited for are kept among KEY's.
bench_formats=(--date-format yyyy-MM-dd --time-format H:mm:ss)
link_name() { # MS DATABASE
    if (($1)); then printf '127.0.0.1/%s:%s' "${link_port[$1]}" "$2"; else printf '%s:%s' "$address" "$2"; fi
}
round_trips() { sed -n 's/.*round_trips=\([0-9]*\).*/\1/p' "$results/link$1.counts"; }
# Waits until the relay has seen every connection of the run end.
links_quiet() {
    local tries
    for ((tries = 0; tries < 200; tries++)); do
        grep -q '^open=0 ' "$results/link$1.counts" && return 0
        sleep 0.01
    done
    echo "the slow link of $1 ms keeps a connection open" >&2
    exit 1
}
link_check() {
    local key=$1 ms=$2 database=$3 log=$4 before=0
    shift 4
    ((ms)) && before=$(round_trips "$ms")
    timed_process "$key" 1 env -u ISC_USER ISC_PASSWORD="$password" LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 "$@" \
        --check --database "$(link_name "$ms" "$database")" --output "$results/$key.log" --quiet "${bench_formats[@]}"
    if ((ms)); then
        links_quiet "$ms"
        echo "$(($(round_trips "$ms") - before))" >>"$results/$key.rt"
    fi
    if [[ ! -f $results/$log ]]; then
        cp "$results/$key.log" "$results/$log"
    elif ! cmp -s "$results/$log" "$results/$key.log"; then
        echo "variant $key wrote another log than the direct run ($(wc -l <"$results/$key.log") lines," \
            "the direct run $(wc -l <"$results/$log"))" >&2
        exit 1
    fi
}
# link_fetch KEY MS: the plain fetch loop on the main database through the
# slow link, in the first link_fetch_reps repetitions only.
link_fetch() {
    ((repetition < link_fetch_reps)) || return 0
    measure "$1" rows "$expected_rows" "$bin/fetch_limit" "$(link_name "$2" "$main_db")" "$password"
}

# The variants, one line each, in the order they are printed under the
# headings between them:
#
#   heading TEXT
#   variant KEY ROWS FETCH FLOOR NOTE LABEL -- COMMAND...
#
# ROWS for rows/s; FETCH and FLOOR the variants whose time this one's is
# divided by in each repetition (- for none); NOTE one more figure at the
# end of the line (- for none): "TEXT:KEY", the ratio to that variant's
# time, "per-table:KEY", the time beyond that variant's per table, or
# "round-trips:MS", the round trips per table waited for through the slow
# link of MS ms, and the time per table in round trips. COMMAND runs one repetition and keeps the time among KEY's.
# The keys: m main, w wide, t small tables, l 200 small tables; f fetch
# loop, k count(*) floor, c check as shipped, n check without the
# prefilter, a check reading "select *", s check under formats with no
# finding; e embedded, s server; v1e v2e v3e v4e v1s v2s are the main
# database's as they always were.
declare -A variant_command=() variant_rows=() variant_fetch=() variant_floor=() variant_note=() variant_label=()
variants=()
printed=()
heading() { printed+=("#$1"); }
variant() {
    local key=$1
    variant_rows[$key]=$2 variant_fetch[$key]=$3 variant_floor[$key]=$4 variant_note[$key]=$5 variant_label[$key]=$6
    [[ $7 == -- ]] || { echo "bench: variant $key: -- before its command" >&2; exit 2; }
    shift 7
    variant_command[$key]=$(printf '%q ' "$@")
    variants+=("$key")
    printed+=("$key")
}
# A figure printed like a variant's, from others' (v4n), run by none.
derived() {
    variant_rows[$1]=$2 variant_fetch[$1]=$3 variant_floor[$1]=- variant_note[$1]=- variant_label[$1]=$4
    printed+=("$1")
}
isql_pair() {
    isql_time v4e "$isql_script"
    isql_time v4c "$isql_connect"
}
small_tables=$(info "$tables_db" tables)
heading "main: $expected_rows rows in $(info "$main_db" tables) tables, $(info "$main_db" findings) findings, embedded"
variant v1e "$expected_rows" - - - "fetch loop (select *)" -- measure v1e rows "$expected_rows" "$bin/fetch_limit" "$main_db"
variant mke "$expected_rows" v1e - - "floor (select count(*))" -- measure mke rows "$expected_rows" "$bin/fetch_limit" --count "$main_db"
# With --baseline, the earlier tree's check beside this one's.
baseline_note() { if [[ -n $baseline ]]; then echo "to the baseline's:$1"; else echo -; fi; }
variant v2e "$expected_rows" v1e mke "$(baseline_note v2eb)" "check" -- measure v2e lines "$expected_lines" "$bin/check_run" "$main_db"
if [[ -n $baseline ]]; then
    variant v2eb "$expected_rows" v1e mke - "check, the baseline's" -- measure v2eb lines "$expected_lines" "$baseline/bench/check_run" "$main_db"
fi
variant mne "$expected_rows" v1e mke - "check --no-prefilter" -- measure mne lines "$expected_lines" "$bin/check_run" --no-prefilter "$main_db"
variant mae "$expected_rows" v1e mke - "check --select-all" -- measure mae lines "$expected_lines" "$bin/check_run" --select-all "$main_db"
variant mse "$expected_rows" v1e mke - "check --formats swedish" -- measure mse lines "$no_finding_lines" "$bin/check_run" --formats swedish "$main_db"
variant mge "$expected_rows" v1e mke "to --formats swedish:mse" "check, Swedish formats given" -- measure mge lines "$no_finding_lines" "$bin/check_run" "${given_formats[@]}" "$main_db"
variant v3e "$expected_rows" v1e - "to the check:v2e" "window (offscreen)" -- measure v3e lines "$expected_lines" "$bin/window_run" run "$main_db"
variant v4e "$expected_rows" v1e - - "isql-fb, whole process" -- isql_pair
derived v4n "$expected_rows" v1e "isql-fb, less start+attach"
heading "main, embedded: the whole program's --check under formats with no finding"
variant xse "$expected_rows" v1e - - "LC_ALL=sv_SE.UTF-8" -- whole_check_nothing xse sv_SE.UTF-8
variant xge "$expected_rows" v1e - "to sv_SE:xse" "en_US, both options given" -- whole_check_nothing xge en_US.UTF-8 "${given_formats[@]}"
heading "main, through the server"
variant v1s "$expected_rows" - - "to the embedded one:v1e" "fetch loop (select *)" -- measure v1s rows "$expected_rows" "$bin/fetch_limit" "$remote" "$password"
variant mks "$expected_rows" v1s - - "floor (select count(*))" -- measure mks rows "$expected_rows" "$bin/fetch_limit" --count "$remote" "$password"
variant v2s "$expected_rows" v1s mks "$(baseline_note v2sb)" "check" -- measure v2s lines "$expected_lines" "$bin/check_run" "$remote" "$password"
if [[ -n $baseline ]]; then
    variant v2sb "$expected_rows" v1s mks - "check, the baseline's" -- measure v2sb lines "$expected_lines" "$baseline/bench/check_run" "$remote" "$password"
fi
variant mns "$expected_rows" v1s mks - "check --no-prefilter" -- measure mns lines "$expected_lines" "$bin/check_run" --no-prefilter "$remote" "$password"
if ((${#windows_keys[@]})); then
    heading "main, through the server: the whole program's --check, en_US formats"
    variant xls "$expected_rows" v1s - - "Linux program" -- whole_check xls "$build/app/datumkontroll"
    if [[ -n ${windows_program[xws]:-} ]]; then
        variant xws "$expected_rows" v1s - "to the Linux program:xls" "Windows program under Wine" -- windows_check xws
    fi
    if [[ -n ${windows_program[xw3]:-} ]]; then
        variant xw3 "$expected_rows" v1s - "to the Linux program:xls" "32-bit Windows program under Wine" -- windows_check xw3
    fi
fi
heading "wide: $wide_rows rows of 3 dates and 30 texts, $(info "$wide_db" findings) findings, embedded"
variant wfe "$wide_rows" - - - "fetch loop (select *)" -- measure wfe rows "$wide_rows" "$bin/fetch_limit" "$wide_db"
variant wke "$wide_rows" wfe - - "floor (select count(*))" -- measure wke rows "$wide_rows" "$bin/fetch_limit" --count "$wide_db"
variant wce "$wide_rows" wfe wke - "check" -- measure wce lines "$wide_lines" "$bin/check_run" "$wide_db"
variant wne "$wide_rows" wfe wke - "check --no-prefilter" -- measure wne lines "$wide_lines" "$bin/check_run" --no-prefilter "$wide_db"
heading "wide, through the server"
variant wfs "$wide_rows" - - "to the embedded one:wfe" "fetch loop (select *)" -- measure wfs rows "$wide_rows" "$bin/fetch_limit" "$remote_wide" "$password"
variant wks "$wide_rows" wfs - - "floor (select count(*))" -- measure wks rows "$wide_rows" "$bin/fetch_limit" --count "$remote_wide" "$password"
variant wcs "$wide_rows" wfs wks - "check" -- measure wcs lines "$wide_lines" "$bin/check_run" "$remote_wide" "$password"
variant wns "$wide_rows" wfs wks - "check --no-prefilter" -- measure wns lines "$wide_lines" "$bin/check_run" --no-prefilter "$remote_wide" "$password"
heading "heavy: $heavy_rows rows, $(info "$heavy_db" findings) findings, embedded"
variant hce "$heavy_rows" - - - "check" -- measure hce lines "$heavy_lines" "$bin/check_run" "$heavy_db"
variant hwe "$heavy_rows" - - "to the check:hce" "window (offscreen)" -- measure hwe lines "$heavy_lines" "$bin/window_run" run "$heavy_db"
heading "$small_tables small tables of $((tables_rows / small_tables)) rows, embedded"
variant tfe "$tables_rows" - - - "fetch loop (select *)" -- measure tfe rows "$tables_rows" "$bin/fetch_limit" "$tables_db"
variant tce "$tables_rows" tfe - "per-table:tfe" "check" -- measure tce lines "$tables_lines" "$bin/check_run" "$tables_db"
if [[ -n $baseline ]]; then
    variant tceb "$tables_rows" tfe - "per-table:tfe" "check, the baseline's" -- measure tceb lines "$tables_lines" "$baseline/bench/check_run" "$tables_db"
fi
link_rows=$(info "$link_db" rows)
heading "$link_tables small tables through the server: the whole program's --check, the bench's formats given"
variant lsd "$link_rows" - - - "direct, loopback" -- link_check lsd 0 "$link_db" link.log "$build/app/datumkontroll"
variant l20 "$link_rows" - - "round-trips:20" "20 ms per round trip" -- link_check l20 20 "$link_db" link.log "$build/app/datumkontroll"
variant l20one "$link_rows" - - "round-trips:20" "20 ms, --attachments 1" -- link_check l20one 20 "$link_db" link.log "$build/app/datumkontroll" --attachments 1
if [[ -n $baseline ]]; then
    variant l20base "$link_rows" - - "round-trips:20" "20 ms, the baseline's program" -- link_check l20base 20 "$link_db" link.log "$baseline/app/datumkontroll"
fi
variant l50 "$link_rows" - - "round-trips:50" "50 ms per round trip" -- link_check l50 50 "$link_db" link.log "$build/app/datumkontroll"
heading "main through the server: the whole program's --check, the bench's formats given, and the fetch loop"
variant msd "$expected_rows" - - - "check, direct, loopback" -- link_check msd 0 "$main_db" main.log "$build/app/datumkontroll"
variant m20f "$expected_rows" - - - "fetch loop, 20 ms per round trip" -- link_fetch m20f 20
variant m20 "$expected_rows" m20f - - "check, 20 ms per round trip" -- link_check m20 20 "$main_db" main.log "$build/app/datumkontroll"
variant m50f "$expected_rows" - - - "fetch loop, 50 ms per round trip" -- link_fetch m50f 50
variant m50 "$expected_rows" m50f - - "check, 50 ms per round trip" -- link_check m50 50 "$main_db" main.log "$build/app/datumkontroll"

echo "main: $expected_rows rows in $(info "$main_db" tables) tables, $(info "$main_db" findings) findings;" \
    "wide: $(info "$wide_db" rows) rows, $(info "$wide_db" findings) findings;" \
    "small tables: $(info "$tables_db" tables) of $((tables_rows / $(info "$tables_db" tables))) rows;" \
    "repetitions: $reps" >&2
if ((${#windows_keys[@]})); then
    whole_check reference "$build/app/datumkontroll"
fi
# Each repetition starts one variant later, so that no variant always runs
# right after the same neighbour (the server winding down, a cold cache).
for ((repetition = 0; repetition < reps; repetition++)); do
    echo "repetition $((repetition + 1)) of $reps" >&2
    for ((k = 0; k < ${#variants[@]}; k++)); do
        eval "${variant_command[${variants[(k + repetition) % ${#variants[@]}]}]}"
    done
done

# A stop through the slow link of 50 ms: the whole --check on the 200
# small tables, SIGINT once it has read for a while; the time from the
# signal to the end of the process (status 130), every attachment closed.
stop_through_link() {
    local started status=0 pid
    env -u ISC_USER ISC_PASSWORD="$password" LC_ALL=en_US.UTF-8 "$build/app/datumkontroll" --check --quiet \
        --database "$(link_name 50 "$link_db")" --output "$results/stop.log" "${bench_formats[@]}" \
        2>"$results/err" &
    pid=$!
    sleep "$1"
    started=$(now_ns)
    kill -INT "$pid"
    wait "$pid" || status=$?
    [[ $status -eq 130 ]] || { echo "the stopped run ended with $status: $(<"$results/err")" >&2; exit 1; }
    awk -v a="$started" -v b="$(now_ns)" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }' >>"$results/stop50"
    links_quiet 50
}
if ((!small)); then
    echo "stopping runs through the slow link" >&2
    for ((r = 0; r < 3; r++)); do stop_through_link 1.5; done
fi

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
# Median over the repetitions of A's time divided by B's in the same
# repetition (of those in which both ran).
paired_ratio() {
    paste "$results/$1" "$results/$2" | awk 'NF == 2 { print $1 / $2 }' >"$results/ratio"
    median "$results/ratio"
}

# Median over the repetitions of (A's time - B's) per table in ms, in the same repetition.
paired_per_table_ms() {
    paste "$results/$1" "$results/$2" | awk -v n="$3" 'NF == 2 { print ($1 - $2) / n * 1000 }' >"$results/ratio"
    median "$results/ratio"
}
# "median (min-max)" of the paired ratio of A to B.
ratio_text() {
    [[ -n $2 && $2 != - ]] || return 0
    printf '%.3f (%.3f-%.3f)' "$(paired_ratio "$1" "$2")" "$(minimum "$results/ratio")" "$(maximum "$results/ratio")"
}
# The round trips per table a run through the slow link waited for.
round_trips_per_table() {
    awk -v n="$link_tables" '{ print $1 / n }' "$results/$1.rt" >"$results/ratio"
    median "$results/ratio"
}
note_text() { # KEY NOTE
    case $2 in
    -) ;;
    per-table:*)
        printf 'beyond the fetch loop: %.3f ms per table' "$(paired_per_table_ms "$1" "${2#per-table:}" "$small_tables")"
        ;;
    round-trips:*)
        printf '%.2f round trips per table, the time of %.2f' "$(round_trips_per_table "$1")" \
            "$(awk -v s="$(median "$results/$1")" -v ms="${2#round-trips:}" -v n="$link_tables" \
                'BEGIN { print s * 1000 / ms / n }')"
        ;;
    *) printf '%s: %s' "${2%:*}" "$(ratio_text "$1" "${2##*:}")" ;;
    esac
}

paste "$results/v4e" "$results/v4c" | awk '{ printf "%.4f\n", $1 - $2 }' >"$results/v4n"
printf '\n%-36s %-24s %9s  %s\n' "" "   seconds" "" "ratio in each repetition, median (min-max)"
printf '%-36s %8s %-15s %9s  %-22s %-22s\n' "variant" "median" " min-max" "rows/s" "to the fetch loop" "to the floor"
for key in "${printed[@]}"; do
    if [[ $key == \#* ]]; then
        echo "${key:1}"
        continue
    fi
    printf '  %-34s %8.3f %7.3f-%-7.3f %9.0f  %-22s %-22s %s\n' "${variant_label[$key]}" "$(median "$results/$key")" \
        "$(minimum "$results/$key")" "$(maximum "$results/$key")" \
        "$(awk -v n="${variant_rows[$key]}" -v s="$(median "$results/$key")" 'BEGIN { print n / s }')" \
        "$(ratio_text "$key" "${variant_fetch[$key]}")" "$(ratio_text "$key" "${variant_floor[$key]}")" \
        "$(note_text "$key" "${variant_note[$key]}")"
done
if [[ -s $results/stop50 ]]; then
    printf '  %-34s %8.3f %7.3f-%-7.3f  (SIGINT to the end of the process, every attachment closed)\n' \
        "a stop, 50 ms per round trip" "$(median "$results/stop50")" "$(minimum "$results/stop50")" \
        "$(maximum "$results/stop50")"
fi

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
# The targets, one line each: what is judged, its figure, and the bound it
# may not pass. A figure is the median over the repetitions of a variant's
# time ("median KEY"), of its time over another's ("ratio KEY OTHER"), of
# its time beyond another's per table in seconds ("per-table KEY OTHER
# TABLES"), or a number ("value N").
figure() {
    case $1 in
    median) median "$results/$2" ;;
    ratio) paired_ratio "$2" "$3" ;;
    per-table) awk -v ms="$(paired_per_table_ms "$2" "$3" "$4")" 'BEGIN { printf "%.6f", ms / 1000 }' ;;
    value) echo "$2" ;;
    esac
}
target() { # TEXT BOUND FIGURE...
    local text=$1 bound=$2
    shift 2
    verdict "$text" "$(figure "$@")" "$bound"
}
echo "targets:"
main="$expected_rows rows, 1% findings"
target "check/fetch loop, $main, embedded" 0.5 ratio v2e v1e
target "check/fetch loop, $main, server" 0.45 ratio v2s v1s
target "check/fetch loop, wide table, server" 0.25 ratio wcs wfs
target "check/fetch loop, wide table, embedded" 0.5 ratio wce wfe
target "check --no-prefilter/fetch loop, wide table, server" 0.35 ratio wns wfs
target "check --formats swedish/fetch loop, $expected_rows rows, embedded" 0.05 ratio mse v1e
target "check, Swedish formats given/fetch loop, $expected_rows rows, embedded" 0.05 ratio mge v1e
target "(check - fetch loop)/table, $small_tables small tables (s)" 0.001 per-table tce tfe "$small_tables"
target "window/check, embedded" 1.15 ratio v3e v2e
target "window/check, finding-heavy database, embedded" 1.15 ratio hwe hce
target "table of $table_findings findings: sort (s)" 1 median t_sort
target "table of $table_findings findings: filter keystroke (s)" 0.3 median t_filter
target "table of $table_findings findings: scroll step (ms)" 16 median t_scroll_ms
target "table of $table_findings findings: bytes per finding" 300 median t_bytes_per_finding
target "memory 4M-250k (kB)" 10240 value "$(($(kb m_big) - $(kb m_small)))"
# Saving syncs the file before it takes the old one's place, so that a
# crash never leaves half a log: a plain write that syncs too is its match.
target "save/plain write + fsync" 1.5 median s_ratio_fsync
target "$link_tables small tables, whole --check, 20 ms per round trip (s)" 2.0 median l20
target "$link_tables small tables, whole --check, 50 ms per round trip (s)" 4.0 median l50
if [[ -n $baseline ]]; then
    target "$link_tables small tables, 20 ms: this program/the baseline's" 0.125 ratio l20 l20base
fi
target "main, check/fetch loop, 20 ms per round trip" 0.5 ratio m20 m20f
target "main, check/fetch loop, 50 ms per round trip" 0.5 ratio m50 m50f
target "a stop through 50 ms per round trip (s)" 1.0 median stop50
if [[ -n ${windows_program[xws]:-} ]]; then
    target "Windows program under Wine/Linux program, main, server" 1.2 ratio xws xls
fi
if [[ -n ${windows_program[xw3]:-} ]]; then
    target "32-bit Windows program under Wine/Linux program, main, server" 1.2 ratio xw3 xls
fi
