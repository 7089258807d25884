#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ (or $DK_FUZZ_BUILD_DIR)
# and runs each for SECONDS seconds; with names after SECONDS, only those
# targets (ini_file, date_format, code_page, parameter_blocks, finding_condition).
#
# The committed corpus in fuzz/corpus/<target>/ is only read: libFuzzer writes
# what it finds to a scratch corpus under the build folder, which later runs
# start from as well. A crash, a sanitizer report, a broken property, a hang
# of one input or running out of memory fails the run; the input that did it
# is kept beside the scratch corpus and named in the output.
set -euo pipefail
usage="usage: scripts/fuzz.sh SECONDS [TARGET...]"
seconds=${1:?$usage}
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || { echo "$usage" >&2; exit 2; }
shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DK_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(ini_file date_format code_page parameter_blocks finding_condition)

started=$(date +%s)
# Configured every time (a second or two), so that a new target is always known.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="${DK_FUZZ_CXX:-clang++-14}" -DDK_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers
echo "fuzz build: $(($(date +%s) - started)) s"

# Scratch files of the targets (the settings-file target writes its input to
# a file for every run) go to memory where the system offers it: twice as many runs.
scratch_parent=$build
[[ -d /dev/shm && -w /dev/shm ]] && scratch_parent=/dev/shm
scratch=$(mktemp -d "$scratch_parent/dk-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failed=()
for target in "${targets[@]}"; do
  binary=$build/fuzz/${target}_fuzzer
  seeds=$root/fuzz/corpus/$target
  if [[ ! -x $binary || ! -d $seeds ]]; then
    echo "$target: no such fuzz target" >&2
    failed+=("$target")
    continue
  fi
  work=$build/fuzz-runs/$target
  mkdir -p "$work/corpus" "$scratch/$target"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$work/")
  [[ -f $root/fuzz/dict/$target.dict ]] && options+=(-dict="$root/fuzz/dict/$target.dict")
  log=$work/last-run.log
  begin=$(date +%s)
  status=0
  TMPDIR=$scratch/$target \
  ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$binary" "${options[@]}" "$work/corpus" "$seeds" >"$log" 2>&1 || status=$?
  elapsed=$(($(date +%s) - begin))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
  units=$(find "$work/corpus" -type f | wc -l)
  printf '%-18s %10s executions in %4d s (%s/s), scratch corpus %d inputs\n' \
    "$target" "${runs:-?}" "$elapsed" "${rate:-?}" "$units"
  if [[ $status -ne 0 ]] || grep -qE '^==[0-9]+==ERROR|runtime error:|property broken' "$log"; then
    failed+=("$target")
    echo "---- $target failed (exit $status); log: $log" >&2
    grep -nE 'ERROR|runtime error|property broken|Test unit written|SUMMARY' "$log" | head -n 20 >&2 || true
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no faults in ${targets[*]} ($seconds s each)"
