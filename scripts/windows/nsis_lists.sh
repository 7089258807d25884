# Sourced by the Windows build scripts.
#
# nsis_lists FOLDER INSTALL_NSH UNINSTALL_NSH: the installer's lines for each
# file of the program folder FOLDER, and its uninstaller's for each file and
# folder, so that the uninstaller removes exactly what the installer put there
# and leaves the rest of the suite's folder alone.
nsis_lists() {
  local folder=$1 install=$2 uninstall=$3
  (
    cd "$folder"
    find . -type f | sed 's|^\./||' | LC_ALL=C sort | while read -r file; do
      dir=$(dirname "$file")
      if [[ $dir == . ]]; then
        printf 'SetOutPath "$INSTDIR"\n'
      else
        printf 'SetOutPath "$INSTDIR\\%s"\n' "${dir//\//\\}"
      fi
      printf 'File "%s"\n' "$folder/$file"
    done
  ) >"$install"
  (
    cd "$folder"
    find . -type f | sed 's|^\./||' | LC_ALL=C sort | while read -r file; do
      printf 'Delete "$INSTDIR\\%s"\n' "${file//\//\\}"
    done
    find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r | while read -r dir; do
      printf 'RMDir "$INSTDIR\\%s"\n' "${dir//\//\\}"
    done
  ) >"$uninstall"
}
