#!/usr/bin/env bash
# The installer for both widths into a suite's folder as the suites have it,
# under Wine: C:\Program Files (x86)\Tovek Åäö with tovek.ini naming the
# suite's database on the test server, the suite's own look-alikes of the
# program's libraries, and the suite's client, gds32.dll (the Windows client
# of CLIENT_DLL_FOLDER under that name, with the libraries it needs beside
# it, and no other client anywhere). The installer must put in the program
# of the client's width; that installed program, started in the suite's
# folder, runs a whole check through that client, from the command line
# (--check --output) and from the window ("Kör", "Spara logg" and the save
# dialog, tests/windows/window_save.sh), and both logs must be the Linux
# program's for the same database, byte for byte. The uninstaller must then
# leave the folder byte for byte as it was.
#
#   installed_check_test.sh SETUP_EXE CLIENT_DLL_FOLDER
#       (WINEPREFIX set to a prepared 64-bit prefix; a new one when unset)
#
# SETUP_EXE is scripts/windows/build-dual.sh's installer. DK_CHECK_LOCALE,
# DK_CHECK_SHORT_DATE and DK_LINUX_PROGRAM as in window_save_test.sh.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [[ $# -ne 2 || ! -f ${1:-} || ! -f ${2:-}/fbclient.dll ]]; then
  echo "usage: installed_check_test.sh SETUP_EXE CLIENT_DLL_FOLDER (with fbclient.dll)" >&2
  exit 2
fi
setup=$(realpath "$1")
client_folder=$(realpath "$2")
unset WINEPATH DISPLAY

# shellcheck source=outcomes.sh
source "$root/tests/windows/outcomes.sh"
# shellcheck source=window_save.sh
source "$root/tests/windows/window_save.sh"
# shellcheck source=installer_support.sh
source "$root/tests/windows/installer_support.sh"
# shellcheck source=suite_program.sh
source "$root/tests/windows/suite_program.sh"
make_scratch installed-check-test
trap 'window_cleanup; remove_scratch' EXIT
shots=$(dirname "$setup")/screenshots
mkdir -p "$shots"

client_machine=$(machine "$client_folder/fbclient.dll")
case $client_machine in
  14c) client_bits=32 ;;
  8664) client_bits=64 ;;
  *) fail "the client" "fbclient.dll has machine $client_machine"; finish ;;
esac
reference_log || finish

# shellcheck source=../../scripts/windows/wine_prefix.sh
source "$root/scripts/windows/wine_prefix.sh"
use_or_make_prefix "$scratch"

# The suite's folder. Its client's own libraries (libgcc's and winpthreads'
# on 32 bits) are real ones, in place of make_suite's look-alikes of the
# same names.
suite=$(suite_folder)
make_suite "$suite"
for dll in "$client_folder"/*.dll; do
  [[ $(basename "$dll") == fbclient.dll ]] || cp "$dll" "$suite/"
done
cp "$client_folder/fbclient.dll" "$suite/gds32.dll"
suite_settings "$suite"
before=$(snapshot "$suite")

install_silently "$setup" "$suite_windows" >"$scratch/install.log" 2>&1
expect "installer: status" "$?" 0
expect "installer: beside a $client_bits-bit gds32.dll, the $client_bits-bit program" \
  "$(machine "$suite/datumkontroll/datumkontroll.dll")" "$client_machine"
changed=$(diff <(echo "$before") <(snapshot "$suite" | grep -v -e ' \./datumkontroll' -e '^\./datumkontroll'))
expect "installer: the suite's files as they were" "$changed" ""
window_width "$suite" || finish
wine_user_formats || finish

# --- the command line ---------------------------------------------------------
check_folder="$WINEPREFIX/drive_c/Kontroller Åäö"
rm -rf "$check_folder"
mkdir -p "$check_folder"
status=0
(cd "$suite" && env -u ISC_USER LC_ALL="$wine_locale" LANG="$wine_locale" ISC_PASSWORD="$password" \
  "$wine" ./datumkontroll.com --check --output 'C:\Kontroller Åäö\datum logg.txt' --quiet) \
  >"$scratch/check.out" 2>&1 || status=$?
expect "the installed program's --check: exit status 1 (findings)" "$status" 1
if cmp -s "$linux_log" "$check_folder/datum logg.txt"; then
  pass "the installed program's --check log is the Linux program's, byte for byte"
else
  fail "the installed program's --check log" "differs from the Linux program's or is missing: $(head -c 600 "$scratch/check.out")"
fi

# --- the window -----------------------------------------------------------------
start_screen || finish
target_folder="$WINEPREFIX/drive_c/Loggar Åäö"
rm -rf "$target_folder"
mkdir -p "$target_folder"
if save_from_window "$suite" 'C:\Loggar Åäö\datum logg.txt' "$target_folder/datum logg.txt"; then
  # --- the uninstaller ----------------------------------------------------------
  uninstall_silently "$suite_windows" "$suite"
  expect "uninstaller: the suite's folder byte for byte as it was" "$(diff <(echo "$before") <(snapshot "$suite"))" ""
fi
finish
