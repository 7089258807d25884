# Sourced by the Windows build scripts and the installer's tests.
#
# nsis_lists FOLDER DIR [SUFFIX]: for the program folder FOLDER, the lists
# that packaging/windows/installer.nsi includes, into DIR (SUFFIX, "-64" say,
# ends each file's name):
#   install-files.nsh    each file, to put in place (PUT_FILE)
#   uninstall-files.nsh  each file, then each folder from the inside out, to
#                        remove (DROP_FILE, DROP_FOLDER)
#   recorded-files.nsh   the same names, written under the installation's
#                        Add/Remove Programs entry, for the next version's
#                        installer to remove (a folder's name ends in "\")
# so that the program's own files go and the rest of the suite's folder
# stays.
nsis_lists() {
  local folder=$1 dir=$2 suffix=${3:-}
  local files folders
  files=$(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  folders=$(cd "$folder" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r)
  local file dir_of
  while read -r file; do
    dir_of=$(dirname "$file")
    if [[ $dir_of == . ]]; then
      printf 'SetOutPath "$INSTDIR"\n'
    else
      printf 'SetOutPath "$INSTDIR\\%s"\n' "${dir_of//\//\\}"
    fi
    printf '!insertmacro PUT_FILE "%s" "%s"\n' "$folder/$file" "$(basename "$file")"
  done <<<"$files" >"$dir/install-files$suffix.nsh"
  {
    while read -r file; do printf '!insertmacro DROP_FILE "%s"\n' "${file//\//\\}"; done <<<"$files"
    [[ -z $folders ]] || while read -r file; do printf '!insertmacro DROP_FOLDER "%s"\n' "${file//\//\\}"; done <<<"$folders"
  } >"$dir/uninstall-files$suffix.nsh"
  {
    local n=0
    while read -r file; do
      n=$((n + 1))
      printf 'WriteRegStr HKLM "$UninstallKey\\Files" "%d" "%s"\n' "$n" "${file//\//\\}"
    done <<<"$files"
    [[ -z $folders ]] || while read -r file; do
      n=$((n + 1))
      printf 'WriteRegStr HKLM "$UninstallKey\\Files" "%d" "%s\\"\n' "$n" "${file//\//\\}"
    done <<<"$folders"
  } >"$dir/recorded-files$suffix.nsh"
}
