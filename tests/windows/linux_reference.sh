# shellcheck shell=bash
# Sourced by the Windows tests (check_log_test.sh and older_client_test.sh)
# that hold a log against the Linux program's, with root and arch set:
# linux_program, the Linux program of this tree (built up to date, a no-op
# after ./test.sh), and fbclient, the folder of the Windows client of that
# width (scripts/windows/build-fbclient.sh).
linux_build=${DK_BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh" datumkontroll >/dev/null
linux_program=$linux_build/app/datumkontroll
fbclient=$(bash "$root/scripts/windows/build-fbclient.sh" "$arch")
