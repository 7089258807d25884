# shellcheck shell=bash
# Sourced by the Windows tests that work in a scratch folder of their own
# (check_log_test.sh, given_formats_test.sh, fbclient_test.sh, and through
# window_save.sh window_save_test.sh and installed_check_test.sh), most of
# them with the test server (scripts/fbserver.sh) in it. The caller
# sets root (the work tree), calls make_scratch, and sets
# `trap remove_scratch EXIT` (after its own clean-up, where it has one).
# use_or_make_prefix (scripts/windows/wine_prefix.sh) sets own_prefix, which
# says whether the Wine prefix is the test's own, and so its processes end
# with the folder. DK_KEEP=1 keeps the folder.

# make_scratch NAME: a new folder /tmp/NAME.XXXXXX in scratch; own_prefix=0.
make_scratch() {
  scratch=$(mktemp -d "/tmp/$1.XXXXXX")
  own_prefix=0
}

# start_test_server: the test server, its state in $scratch/server; sets
# address (127.0.0.1/PORT) and password (SYSDBA's).
start_test_server() {
  mkdir -p "$scratch/server"
  bash "$root/scripts/fbserver.sh" start "$scratch/server" >&2 || return 1
  # Both are for the caller.
  # shellcheck disable=SC2034
  address=$(bash "$root/scripts/fbserver.sh" address "$scratch/server")
  # shellcheck disable=SC2034
  password=$(cat "$scratch/server/password")
}

# remove_scratch: the server stopped (harmless when none runs), the test's
# own prefix's processes ended, the folder gone.
remove_scratch() {
  bash "$root/scripts/fbserver.sh" stop "$scratch/server" >/dev/null 2>&1 || true
  if ((own_prefix)); then
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  fi
  [[ -n ${DK_KEEP:-} ]] || rm -rf "$scratch"
}
