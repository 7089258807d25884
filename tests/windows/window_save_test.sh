#!/usr/bin/env bash
# The Windows program's window under Wine, on a virtual screen, through a
# whole check of a suite's database on the test server: "Kör", then "Spara
# logg" and the system's save dialog, where the file's name is typed as a
# user types it, into a folder with a space and å ä ö in its name. The file
# saved must be the log that the Linux program writes for the same database
# under the same regional formats (--check --output), byte for byte
# (tests/windows/window_save.sh).
#
#   window_save_test.sh PROGRAM_FOLDER CLIENT_DLL_FOLDER
#       (WINEPREFIX set to a prepared 64-bit prefix; a new one when unset)
#
# PROGRAM_FOLDER holds datumkontroll.exe with whatever the build puts beside
# it; it is copied, not changed. CLIENT_DLL_FOLDER holds the Windows Firebird
# client of the program's width, fbclient.dll and the libraries it needs.
# The program's width chooses Wine's loader; a 32-bit program runs through an
# emulator on some machines, so every wait is five times as long for it.
# DK_CHECK_LOCALE and DK_CHECK_SHORT_DATE as in check_log_test.sh;
# DK_LINUX_PROGRAM, a Linux program to compare with instead of this tree's.
# Screenshots go to screenshots/ beside PROGRAM_FOLDER, and both logs too
# when they differ.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [[ $# -ne 2 || ! -f ${1:-}/datumkontroll.exe || ! -f ${2:-}/fbclient.dll ]]; then
  echo "usage: window_save_test.sh PROGRAM_FOLDER CLIENT_DLL_FOLDER" >&2
  echo "  (PROGRAM_FOLDER with datumkontroll.exe, CLIENT_DLL_FOLDER with fbclient.dll)" >&2
  exit 2
fi
program_folder=$(realpath "$1")
client_folder=$(realpath "$2")
# The program's folder must be enough for it: no WINEPATH from the caller.
unset WINEPATH DISPLAY

# shellcheck source=outcomes.sh
source "$root/tests/windows/outcomes.sh"
# shellcheck source=window_save.sh
source "$root/tests/windows/window_save.sh"
# shellcheck source=suite_program.sh
source "$root/tests/windows/suite_program.sh"
make_scratch window-save-test
trap 'window_cleanup; remove_scratch' EXIT
shots=$(dirname "$program_folder")/screenshots
mkdir -p "$shots"

window_width "$program_folder" || finish
expect "the client is of the program's width ($bits-bit)" "$(machine "$client_folder/fbclient.dll")" \
  "$(machine "$program_folder/datumkontroll.exe")"
reference_log || finish

# The program as the build gives it, in a suite's folder with a space and
# å ä ö in its name, the Firebird client beside it under both names a suite
# has it (the program loads gds32.dll first), and tovek.ini naming the
# database.
suite="$scratch/Tovek Åäö"
suite_program "$suite" "$program_folder" "$client_folder"
cp "$client_folder/fbclient.dll" "$suite/gds32.dll"

# shellcheck source=../../scripts/windows/wine_prefix.sh
source "$root/scripts/windows/wine_prefix.sh"
use_or_make_prefix "$scratch"
wine_user_formats || finish
start_screen || finish

target_folder="$WINEPREFIX/drive_c/Loggar Åäö"
rm -rf "$target_folder"
mkdir -p "$target_folder"
save_from_window "$suite" 'C:\Loggar Åäö\datum logg.txt' "$target_folder/datum logg.txt"
finish
