# shellcheck shell=bash
# Sourced by every Windows test script (*_test.sh here), once and before its
# first check: the PASS and FAIL lines and their count. The caller sets nothing; it ends with
# finish, or, when it tells only its failures and one verdict of its own,
# with exit_on_failures.

passed=0
failed=0

# pass NAME
pass() {
  echo "PASS $1"
  passed=$((passed + 1))
}

# fail NAME WHY: "FAIL NAME: WHY"; fail WHAT (a script that names its
# failures only): "FAIL: WHAT".
fail() {
  if (($# > 1)); then
    echo "FAIL $1: $2"
  else
    echo "FAIL: $1"
  fi
  failed=$((failed + 1))
}

# expect NAME ACTUAL EXPECTED
expect() { if [[ $2 == "$3" ]]; then pass "$1"; else fail "$1" "got '$2', expected '$3'"; fi; }
# contains NAME TEXT PART
contains() { if [[ $2 == *"$3"* ]]; then pass "$1"; else fail "$1" "'$3' not in '$2'"; fi; }

# finish: the counts, then the end of the script, a success only when
# something passed and nothing failed.
finish() {
  echo "$passed passed, $failed failed"
  [[ $failed -eq 0 && $passed -gt 0 ]]
  exit
}

# exit_on_failures WHAT: when anything failed, "WHAT: N failure(s)" and the
# end of the script with 1.
exit_on_failures() {
  if ((failed > 0)); then
    echo "$1: $failed failure(s)" >&2
    exit 1
  fi
}
