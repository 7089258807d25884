# shellcheck shell=bash
# Sourced by the scripts that run in stages (test.sh, .ci/run,
# scripts/windows/build.sh, scripts/windows/test.sh): each stage says how long
# it took.
#
# stage NAME COMMAND...: runs COMMAND, then "== PREFIXNAME: N s" on standard
# error (standard output may carry what the script prints as its result),
# PREFIX being the caller's stage_prefix ("windows ", say). The callers run
# with set -e, which ends them where COMMAND fails.
stage() {
  local name=$1 started=$SECONDS
  shift
  "$@"
  echo "== ${stage_prefix:-}$name: $((SECONDS - started)) s" >&2
}
