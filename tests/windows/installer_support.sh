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
  setup_windows=$(winepath -w "$1" 2>/dev/null)
  local line="$setup_windows /S"
  [[ -n ${2:-} ]] && line+=" /D=$2"
  timeout 300 /usr/lib/wine/wine64 cmd /c "$line"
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
# for all users lies.
all_users_shortcut() {
  echo "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Datumkontroll (${1##*\\}).lnk"
}
