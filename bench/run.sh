#!/usr/bin/env bash
# The benchmark in one command: builds what it needs, makes (once) the
# databases under the build folder, runs every variant on the same tables in
# the same run, interleaved, several times, and prints medians, ranges and
# ratios, then the memory and saving figures and whether the targets hold.
#
#   bench/run.sh [--10m] [--rows N] [--reps R] [--small] [--no-build]
#
#   --10m      10 million rows instead of 2 million
#   --small    tiny sizes and one repetition, figures not judged (the test run)
#   --no-build use the programs as built (the test run builds them beforehand)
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
reps=7
small=0
do_build=1
while (($#)); do
    case $1 in
    --10m) rows=10000000 ;;
    --rows) rows=$2; shift ;;
    --reps) reps=$2; shift ;;
    --small) small=1 ;;
    --no-build) do_build=0 ;;
    *) echo "usage: bench/run.sh [--10m] [--rows N] [--reps R] [--small] [--no-build]" >&2; exit 2 ;;
    esac
    shift
done
mem_small=250000
mem_big=4000000
save_lines=1000000
save_reps=5
if ((small)); then
    rows=3000 reps=1 mem_small=1000 mem_big=4000 save_lines=2000 save_reps=1
fi

if ((do_build)); then
    bash "$root/scripts/build.sh" make_bench_db fetch_limit check_run window_run >/dev/null
fi
bin=$build/bench
data=$build/bench-data
((small)) && data=$build/bench-data/small
mkdir -p "$data"
export QT_QPA_PLATFORM=offscreen

# make_db NAME ROWS FINDING_ROWS: the database file, made once and kept.
make_db() {
    local file=$data/$1.fdb
    if [[ ! -f $file || ! -f $file.info ]]; then
        echo "making $file ($2 rows) ..." >&2
        "$bin/make_bench_db" --out "$file" --rows "$2" --finding-rows "$3" >&2
    fi
    printf '%s' "$file"
}
info() { sed -n "s/^$2=//p" "$1.info"; }

main_db=$(make_db "bench-$rows" "$rows" "$rows")
# Memory: the same findings (those of the first $mem_small rows) in a small
# and a big database, so the difference is what the table size costs; and the
# big one with findings all through, for what a long log holds.
mem_small_db=$(make_db "mem-$mem_small" "$mem_small" "$mem_small")
mem_big_db=$(make_db "mem-$mem_big-few" "$mem_big" "$mem_small")
mem_full_db=$(make_db "mem-$mem_big" "$mem_big" "$mem_big")
expected_rows=$(info "$main_db" rows)
expected_lines=$(info "$main_db" log_lines)

server=$data/fbserver
stop_server() { bash "$root/scripts/fbserver.sh" stop "$server" >/dev/null 2>&1 || true; }
trap stop_server EXIT
bash "$root/scripts/fbserver.sh" start "$server" >&2
password=$(<"$server/password")
remote="127.0.0.1/$(<"$server/port"):$main_db"

results=$(mktemp -d)
trap 'stop_server; rm -rf "$results"' EXIT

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

echo "rows: $expected_rows in $(wc -l <"$isql_script") tables; findings: $(info "$main_db" findings); repetitions: $reps" >&2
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
    esac
}
# Each repetition starts one variant later, so that no variant always runs
# right after the same neighbour (the server winding down, a cold cache).
variants=(v1e v2e v3e v4e v1s v2s)
for ((r = 0; r < reps; r++)); do
    echo "repetition $((r + 1)) of $reps" >&2
    for ((k = 0; k < ${#variants[@]}; k++)); do
        run_variant "${variants[(k + r) % ${#variants[@]}]}"
    done
done

for ((r = 1; r <= (small ? 1 : 3); r++)); do
    measure m_small lines "$(info "$mem_small_db" log_lines)" "$bin/check_run" "$mem_small_db"
    measure m_big lines "$(info "$mem_big_db" log_lines)" "$bin/check_run" "$mem_big_db"
    measure m_full lines "$(info "$mem_full_db" log_lines)" "$bin/check_run" "$mem_full_db"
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

printf '\n%-34s %9s %17s %9s  %-22s\n' "variant ($expected_rows rows)" "median s" "min-max s" "rows/s" \
    "ratio, median (min-max)"
row() {
    local key=$1 label=$2 ref=${3:-} ratio=''
    if [[ -n $ref ]]; then
        ratio=$(printf '%.3f (%.3f-%.3f) to %s' "$(paired_ratio "$key" "$ref")" "$(minimum "$results/ratio")" \
            "$(maximum "$results/ratio")" "$4")
    fi
    printf '%-34s %9.3f %8.3f-%-8.3f %9.0f  %s\n' "$label" "$(median "$results/$key")" \
        "$(minimum "$results/$key")" "$(maximum "$results/$key")" \
        "$(awk -v n="$expected_rows" -v s="$(median "$results/$key")" 'BEGIN { print n / s }')" "$ratio"
}
paste "$results/v4e" "$results/v4c" | awk '{ printf "%.4f\n", $1 - $2 }' >"$results/v4n"
row v1e "1 fetch loop, embedded"
row v2e "2 check, embedded" v1e "1"
row v3e "3 window (offscreen), embedded" v2e "2"
row v4e "4 isql-fb, whole process" v1e "1"
row v4n "4 isql-fb, less start+attach" v1e "1"
row v1s "5 fetch loop, server" v1e "1"
row v2s "5 check, server" v1s "5 fetch"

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

if ((small)); then
    echo; echo "small run: figures not judged"
    exit 0
fi
echo
verdict() { if awk -v a="$2" -v b="$3" 'BEGIN { exit !(a <= b) }'; then echo "  met    $1 ($2 <= $3)"; else echo "  MISSED $1 ($2 > $3)"; fi; }
echo "targets:"
verdict "check/fetch, embedded" "$(paired_ratio v2e v1e)" 1.15
verdict "check/fetch, server" "$(paired_ratio v2s v1s)" 1.15
verdict "window/check" "$(paired_ratio v3e v2e)" 1.5
verdict "memory 4M-250k (kB)" "$(($(kb m_big) - $(kb m_small)))" 10240
verdict "save/plain write" "$(median "$results/s_ratio")" 2
