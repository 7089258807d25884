# shellcheck shell=bash
# Sourced by the Windows tests that run the program from a suite's folder
# with tovek.ini naming the suite's database (check_log_test.sh,
# given_formats_test.sh, window_save_test.sh, installed_check_test.sh). The caller sets scratch (the
# zip is unpacked below it) and suite_database (suite_database.sh's
# make_suite_database sets it).

# suite_settings FOLDER: tovek.ini naming the database as the suite writes it
# (Windows-1252, CR LF). The password comes from the environment, as a
# suite's service account may give it.
suite_settings() {
  printf '[COMMON]\r\nDatabaseName=%s\r\n' "$suite_database" | iconv -f UTF-8 -t WINDOWS-1252 >"$1/tovek.ini"
}

# suite_program FOLDER PROGRAM_FOLDER CLIENT_DLL_FOLDER: a suite's folder,
# FOLDER, with the program as PROGRAM_FOLDER holds it, the Firebird client
# (fbclient.dll and the libraries it needs) beside it, and tovek.ini.
suite_program() {
  mkdir -p "$1"
  cp -r "$2"/. "$1/"
  cp "$3"/*.dll "$1/"
  suite_settings "$1"
}

# zip_suite_program FOLDER ZIP CLIENT_DLL_FOLDER: the same with the program
# as ZIP gives it (unpacked below $scratch/zip).
zip_suite_program() {
  unzip -q "$2" -d "$scratch/zip" || return 1
  suite_program "$1" "$(dirname "$(find "$scratch/zip" -name datumkontroll.com)")" "$3"
}
