# Sourced by the installer tests: a suite's folder as the suite's machines
# have it, an installation into it and the uninstallation out of it, under
# Wine (WINEPREFIX set to a prepared 64-bit prefix; Wine's 64-bit loader starts
# 32-bit installers and programs through the 32-bit one).

# The folder the suite's 32-bit programs live in on 64-bit Windows, with a
# space and å ä ö in its name, in Windows' spelling and below the prefix.
suite_windows='C:\Program Files (x86)\Tovek Åäö'
suite_folder() { echo "$WINEPREFIX/drive_c/Program Files (x86)/Tovek Åäö"; }

# make_suite FOLDER: tovek.ini, and files under the names the program's Qt
# and run-time libraries have, as a suite's own Qt program would have them:
# the installation must not touch any of them.
make_suite() {
  local folder=$1
  rm -rf "$folder"
  mkdir -p "$folder/platforms" "$folder/plugins/platforms" "$folder/translations"
  printf '[COMMON]\r\nDatabaseName=C:\\Data\\tovek.fdb\r\n' >"$folder/tovek.ini"
  printf '[Paths]\r\nPrefix = .\r\n' >"$folder/qt.conf"
  local name
  for name in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_dw2-1.dll libgcc_s_seh-1.dll \
    libwinpthread-1.dll copyright.txt platforms/qwindows.dll plugins/platforms/qwindows.dll \
    translations/qtbase_sv.qm; do
    printf 'the suite'"'"'s own %s\r\n' "$name" >"$folder/$name"
  done
}

# snapshot FOLDER: every file and folder below FOLDER with its contents'
# digest, one a line: equal snapshots mean a folder left as it was.
snapshot() {
  (
    cd "$1" || exit 1
    find . -mindepth 1 -type d | LC_ALL=C sort
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum
  )
}

# install_silently SETUP [WINDOWS_FOLDER]: the installer's status; without a
# folder, the installer's own choice. NSIS reads
# /D= only unquoted and to the end of the line, and Wine quotes an argument
# that holds a space, so the line goes through cmd /c, as it would be typed.
install_silently() {
  local setup_windows
  setup_windows=$(/usr/lib/wine/wine64 winepath -w "$1" 2>/dev/null | tr -d '\r')
  local line="$setup_windows /S"
  [[ -n ${2:-} ]] && line+=" /D=$2"
  timeout 300 /usr/lib/wine/wine64 cmd /c "$line"
}

# prepare_run_line DIR: builds tests/windows/run_line.c into DIR, for the
# two below, which give a Windows program's whole exit status (3010 among
# them, which reaches Linux as 194).
prepare_run_line() {
  run_line_exe=$1/run_line.exe
  x86_64-w64-mingw32-gcc -municode -O2 -Wall -o "$run_line_exe" "$(dirname "${BASH_SOURCE[0]}")/run_line.c"
}

# install_status SETUP [WINDOWS_FOLDER] [OPTION...]: as install_silently,
# with the options before /D=; prints the installer's exit status.
install_status() {
  local setup=$1 folder=${2:-}
  shift 2 || shift $#
  local line
  line="$(/usr/lib/wine/wine64 winepath -w "$setup" 2>/dev/null | tr -d '\r') /S"
  [[ $# -gt 0 ]] && line+=" $*"
  [[ -n $folder ]] && line+=" /D=$folder"
  timeout 300 /usr/lib/wine/wine64 "$run_line_exe" "$line" | tr -d '\r'
}

# uninstall_status WINDOWS_FOLDER: the folder's uninstaller run silently as
# it runs itself (from a copy elsewhere, given the folder with _?=), waited
# for; prints its exit status.
uninstall_status() {
  cp "$(/usr/lib/wine/wine64 winepath -u "$1\\datumkontroll-avinstallera.exe" 2>/dev/null | tr -d '\r')" \
    "$WINEPREFIX/drive_c/windows/temp/datumkontroll-avinstallera-kopia.exe" || return 1
  timeout 300 /usr/lib/wine/wine64 "$run_line_exe" \
    "C:\\windows\\temp\\datumkontroll-avinstallera-kopia.exe /S _?=$1" | tr -d '\r'
  rm -f "$WINEPREFIX/drive_c/windows/temp/datumkontroll-avinstallera-kopia.exe"
}

# uninstall_silently WINDOWS_FOLDER FOLDER: the uninstaller copies itself away
# and returns at once; the files go after.
uninstall_silently() {
  timeout 120 /usr/lib/wine/wine64 "$1\\datumkontroll-avinstallera.exe" /S
  local _
  for _ in $(seq 120); do
    [[ -e $2/datumkontroll-avinstallera.exe ]] || break
    sleep 0.5
  done
  /usr/lib/wine/wineserver -w
}

# uninstall_key WINDOWS_FOLDER: the folder's Add/Remove Programs entry.
uninstall_key() {
  echo "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Datumkontroll ${1//\\//}"
}

# all_users_shortcut WINDOWS_FOLDER: where the folder's Start-menu shortcut
# for all users lies, named after the whole folder ("C:\Tovek" gives
# "Datumkontroll (C › Tovek)").
all_users_shortcut() {
  local name=${1//:/}
  name=${name//\\/ › }
  echo "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Datumkontroll ($name).lnk"
}

# older_installer FOLDER DIR ICON: DIR/old-setup.exe, the installer of an
# older version (0.9.0) of the program in the program folder FOLDER (a zip's,
# the width read from its name), with a file more than this version has,
# datumkontroll\gammal.txt. ICON is the build's installer icon.
older_installer() {
  local folder=$1 dir=$2 icon=$3 bits=64
  [[ $(basename "$folder") == *-win32 ]] && bits=32
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -r "$folder" "$dir/program"
  rm -f "$dir/program/tovek.ini"
  echo "only in the old version" >"$dir/program/datumkontroll/gammal.txt"
  # shellcheck source=../../scripts/windows/nsis_lists.sh
  source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/windows/nsis_lists.sh"
  nsis_lists "$dir/program" "$dir"
  makensis -V1 -NOCD -DVERSION=0.9.0 -DBITS="$bits" -DSIZE_KB=1 -DFILES_DIR="$dir" \
    -DOUTFILE="$dir/old-setup.exe" -DICON="$icon" \
    "$(dirname "${BASH_SOURCE[0]}")/../../packaging/windows/installer.nsi" >/dev/null
}
