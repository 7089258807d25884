#!/usr/bin/env bash
# Checks of the Debian package, one step a call (ctest runs each as a test):
#
#   package_test.sh build    BUILD_DIR WORK VERSION   make the package into WORK, unpack it, make the databases
#   package_test.sh contents WORK VERSION             the package's fields, file list, links and generated files
#   package_test.sh lintian  WORK                     no error or warning, and the overrides in use
#   package_test.sh validate WORK                     desktop entry, AppStream metadata, manual page
#   package_test.sh run      WORK VERSION             the unpacked program's --check on the test databases
#   package_test.sh install  WORK                     as root under CI: apt-get install, run through /usr/bin, purge
#   package_test.sh clean    WORK
#
# The test databases are real Firebird files made with isql-fb. The expected
# logs are written out here byte for byte: under LC_ALL=C the program's short
# date is "d MMM yyyy" and its long time "hh:mm:ss", so a date with a day of
# two digits and no time of day has 11 characters (a finding), one with a time
# of day 20 (a finding), and a day of one digit 10 or 19 characters (none).
set -euo pipefail

SKIP=77
step=${1:?step}
shift

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

# The package file in WORK.
package_file() {
  local debs=("$1"/*.deb)
  [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no single package in $1 (the build step failed?)"
  printf '%s' "${debs[0]}"
}

make_database() {
  local file=$1 sql=$2 out
  rm -f "$file"
  if ! out=$({
    printf "set sql dialect 1;\n"
    printf "create database '%s' page_size 4096 default character set ISO8859_1;\n" "$file"
    printf '%s\n' "$sql"
    printf "commit;\n"
  } | LC_ALL=C.UTF-8 env -u ISC_USER -u ISC_PASSWORD isql-fb -q -bail -ch UTF8 2>&1); then
    printf '%s\n' "$out" >&2
    fail "could not create $file"
  fi
}

# A 20-character field of the log, filled with blanks.
field() {
  LC_ALL=C printf '%-20s' "$1"
}

# The log of the database with findings, as "Spara logg" writes it:
# Windows-1252 ("Ö" is byte D6), CR LF after every line.
expected_findings_log() {
  local ort=$'\xd6sthammar'
  printf '%s %s %s %s\r\n' "$(field PROVDATUM)" "$(field NR)" "$(field ORT)" "$(field AKTID)"
  printf '%s %s %s %s DATUM=15 Jan 2024\r\n' "$(field '')" "$(field 2)" "$(field "$ort")" "$(field 20)"
  printf '%s %s %s %s DATUM=24 Dec 2024 18:45:10\r\n' "$(field '')" "$(field 5)" "$(field "$ort")" "$(field 50)"
  printf 'Klar.\r\n'
}

expected_clean_log() {
  printf 'Klar.\r\nHittade inga felaktiga datum\r\n'
}

# The program without the caller's environment: C formats, no display, no
# Firebird credentials. Sets status (124 when it ran for over a minute), and
# leaves stdout and stderr in files.
run_program() {
  local dir=$1
  shift
  status=0
  env -i PATH=/usr/bin:/bin HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" LC_ALL=C \
    timeout -k 5 60 "$@" >"$dir/stdout" 2>"$dir/stderr" </dev/null || status=$?
}

same_bytes() {
  local what=$1 expected=$2 actual=$3
  if ! cmp -s "$expected" "$actual"; then
    echo "expected:" >&2
    od -c "$expected" | head -n 40 >&2
    echo "actual:" >&2
    od -c "$actual" | head -n 40 >&2
    fail "$what differs from the expected bytes"
  fi
}

step_build() {
  local build=$1 work=$2 version=$3 root deb arch
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  rm -rf "$work"
  mkdir -p "$work"
  deb=$(DK_BUILD_DIR=$build bash "$root/scripts/package.sh" "$work")
  arch=$(dpkg --print-architecture)
  [[ $deb == "$work/datumkontroll_${version}_${arch}.deb" ]] || fail "package.sh printed '$deb'"
  [[ -f $deb ]] || fail "$deb was not written"
  [[ $(find "$work" -maxdepth 1 -type f | wc -l) -eq 1 ]] || fail "package.sh left more than the package in $work"
  mkdir "$work/root"
  dpkg-deb -x "$deb" "$work/root"

  # One table with findings (a key of two columns, one with a letter outside
  # ASCII, and AKTID), one without, and a database with no findings at all.
  make_database "$work/findings.fdb" "
create table PROVDATUM (NR integer not null, ORT varchar(20) not null, AKTID integer, DATUM date,
                        primary key (NR, ORT));
insert into PROVDATUM values (1, 'Östhammar', 10, '2024-01-05 09:30:00');
insert into PROVDATUM values (2, 'Östhammar', 20, '2024-01-15');
insert into PROVDATUM values (3, 'Östhammar', 30, '2024-01-05');
insert into PROVDATUM values (4, 'Östhammar', 40, null);
insert into PROVDATUM values (5, 'Östhammar', 50, '2024-12-24 18:45:10');
create table LEVERANSER (LEVNR integer not null primary key, LEVDAG date);
insert into LEVERANSER values (1, '2024-03-01');"
  make_database "$work/clean.fdb" "
create table PROVDATUM (NR integer not null primary key, AKTID integer, DATUM date);
insert into PROVDATUM values (1, 10, '2024-01-05 09:30:00');
insert into PROVDATUM values (2, 20, '2024-01-05');
insert into PROVDATUM values (3, 30, null);"
  expected_findings_log >"$work/expected-findings.txt"
  expected_clean_log >"$work/expected-clean.txt"
  echo "package: $deb ($(stat -c %s "$deb") bytes)"
}

step_contents() {
  local work=$1 version=$2 deb root field files expected link
  deb=$(package_file "$work")
  root=$work/root

  [[ $(dpkg-deb -f "$deb" Package) == datumkontroll ]] || fail "Package field"
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version $(dpkg-deb -f "$deb" Version), not $version"
  [[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture field"
  field=$(dpkg-deb -f "$deb" Depends)
  # libfbclient2 is named by hand; the Qt libraries come from dpkg-shlibdeps.
  for dep in libfbclient2 libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    [[ ", $field," == *", $dep "* || ", $field," == *", $dep,"* ]] || fail "Depends lacks $dep: $field"
  done
  [[ $field != *firebird3.0-server-core* ]] || fail "the embedded engine must not be a dependency: $field"
  field=$(dpkg-deb -f "$deb" Recommends)
  [[ $field == "firebird3.0-server-core, qt6-translations-l10n" ]] || fail "Recommends: $field"

  # Exactly these files, and no others.
  files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort)
  expected=$(
    printf '%s\n' /opt/tovek/datumkontroll /usr/bin/datumkontroll \
      /usr/share/applications/se.tovek.datumkontroll.desktop \
      /usr/share/metainfo/se.tovek.datumkontroll.metainfo.xml \
      /usr/share/icons/hicolor/scalable/apps/datumkontroll.svg \
      /usr/share/man/man1/datumkontroll.1.gz \
      /usr/share/doc/datumkontroll/copyright /usr/share/doc/datumkontroll/changelog.gz \
      /usr/share/lintian/overrides/datumkontroll
    for size in 16 22 24 32 48 64 128 256; do
      printf '/usr/share/icons/hicolor/%sx%s/apps/datumkontroll.png\n' "$size" "$size"
    done | sort
  )
  expected=$(sort <<<"$expected")
  [[ $files == "$expected" ]] || fail "the package's files differ: $(diff <(echo "$expected") <(echo "$files") | tr '\n' ' ')"

  # Owners and modes as Debian wants them.
  dpkg-deb -c "$deb" | awk '$2 != "root/root" { exit 1 }' || fail "a file not owned by root/root"
  dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { exit 1 }' || fail "a folder not 755"

  # The program: a stripped executable; the link in /usr/bin points to it absolutely.
  [[ -x $root/opt/tovek/datumkontroll && ! -L $root/opt/tovek/datumkontroll ]] || fail "the program is no executable file"
  file -b "$root/opt/tovek/datumkontroll" | grep -q '^ELF .*, stripped$' || fail "the program is not stripped"
  link=$(readlink "$root/usr/bin/datumkontroll") || fail "/usr/bin/datumkontroll is no link"
  [[ $link == /opt/tovek/datumkontroll ]] || fail "/usr/bin/datumkontroll points to $link"

  # Compressed at the highest level and without a time stamp, as Debian wants.
  for gz in usr/share/man/man1/datumkontroll.1.gz usr/share/doc/datumkontroll/changelog.gz; do
    gzip -t "$root/$gz" || fail "$gz is no gzip file"
    file -b "$root/$gz" | grep -q 'max compression' || fail "$gz is not compressed at level 9"
    [[ $(od -An -tx1 -j4 -N4 "$root/$gz" | tr -d ' \n') == 00000000 ]] || fail "$gz has a time stamp"
  done
  zcat "$root/usr/share/doc/datumkontroll/changelog.gz" >"$work/changelog"
  [[ $(dpkg-parsechangelog -l "$work/changelog" -S Version) == "$version" ]] ||
    fail "the changelog's version is not $version"

  # Every icon at its size.
  for size in 16 22 24 32 48 64 128 256; do
    file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/datumkontroll.png" |
      grep -q "^PNG image data, $size x $size," || fail "the ${size}x${size} icon has another size"
  done

  # The desktop entry starts what the package installs, with its icon; the
  # metadata names this version.
  local desktop=$root/usr/share/applications/se.tovek.datumkontroll.desktop
  grep -qx 'Exec=datumkontroll' "$desktop" || fail "Exec of the desktop entry"
  grep -qx 'Icon=datumkontroll' "$desktop" || fail "Icon of the desktop entry"
  grep -qx 'Name=Datumkontroll' "$desktop" || fail "Name of the desktop entry"
  grep -qx 'Comment=Kontroll av datum i alla tabeller' "$desktop" || fail "Comment of the desktop entry"
  grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/se.tovek.datumkontroll.metainfo.xml" ||
    fail "the AppStream metadata does not name version $version"
}

step_lintian() {
  local work=$1 deb out status=0
  deb=$(package_file "$work")
  # Root is warned about on standard error only; the tags go to standard output.
  out=$(lintian -I --pedantic --fail-on error,warning "$deb" 2>/dev/null) || status=$?
  printf '%s\n' "$out"
  [[ $status -eq 0 ]] || fail "lintian exited with $status"
  ! grep -E '^[EW]: ' <<<"$out" || fail "lintian reports errors or warnings"
  ! grep -E '^[A-Z]: datumkontroll: [a-z-]*-override' <<<"$out" || fail "an override is unused or does not match"
  # Overridden tags count for the exit status when they are shown, so they
  # are looked at in a second run: the /opt override is the one in use.
  out=$(lintian --show-overrides "$deb" 2>/dev/null || true)
  grep '^O: ' <<<"$out"
  [[ $(grep -c '^O: datumkontroll: dir-or-file-in-opt \[opt/tovek/' <<<"$out") -eq 2 ]] ||
    fail "the override for /opt is not in use for /opt/tovek/ and its program"
}

step_validate() {
  local work=$1 root out
  root=$work/root
  desktop-file-validate "$root/usr/share/applications/se.tovek.datumkontroll.desktop" ||
    fail "desktop-file-validate"
  appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/se.tovek.datumkontroll.metainfo.xml" ||
    fail "appstreamcli validate"
  # The whole tree: the metadata's desktop entry is there, and so on.
  appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
  out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l \
    "$root/usr/share/man/man1/datumkontroll.1.gz" 2>&1 >"$work/man.txt") || fail "man exited with $?"
  [[ -z $out ]] || fail "man warns: $out"
  # The page covers what the program is used with.
  # Hyphens may be broken across lines; compare without the line breaks.
  tr -s ' \n' ' ' <"$work/man.txt" | sed 's/‐ //g' >"$work/man-words.txt"
  for word in 'Kör' 'Spara logg' 'Filtrera' 'Sammanfattning' 'Kopiera' 'Prova med andra format' 'Windows-1252' 'tovek.ini' \
    '[COMMON] DatabaseName=' '[PASSWORD] SYSDBA=' '[DATUMKONTROLL] Attachments=' \
    '--check' '--settings' '--database' '--output' '--format' '--quiet' '--help' '--version' 'csv-excel' skippedTables \
    ISC_PASSWORD LC_TIME WAYLAND_DISPLAY SIGTERM 143 /opt/tovek/datumkontroll 'only reads'; do
    grep -qF -- "$word" "$work/man-words.txt" || fail "the manual page lacks '$word'"
  done
  # The page is the one full list of the options: every option --help names is on it.
  local help option
  help=$(env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$root/opt/tovek/datumkontroll" --help) || fail "--help exited with $?"
  [[ $help == *'man datumkontroll'* ]] || fail "--help does not name the manual page"
  for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -qF -- "$option" "$work/man-words.txt" || fail "the manual page lacks $option, which --help names"
  done
}

step_run() {
  local work=$1 version=$2 program dir
  program=$work/root/opt/tovek/datumkontroll
  dir=$work/run
  rm -rf "$dir"
  mkdir -p "$dir/home" "$dir/runtime"
  chmod 700 "$dir/runtime"
  # The settings file beside the unpacked program names the database with findings.
  printf '[COMMON]\r\nDatabaseName=%s\r\n' "$work/findings.fdb" >"$work/root/opt/tovek/tovek.ini"

  run_program "$dir" "$program" --version
  [[ $status -eq 0 ]] || fail "--version exited with $status: $(cat "$dir/stderr")"
  [[ $(cat "$dir/stdout") == "datumkontroll $version" ]] || fail "--version printed '$(cat "$dir/stdout")'"

  # The settings file beside the program, the log on standard output.
  run_program "$dir" "$program" --check
  [[ $status -eq 1 ]] || fail "--check on findings exited with $status, not 1: $(cat "$dir/stderr")"
  same_bytes "the log of --check" "$work/expected-findings.txt" "$dir/stdout"

  # Another database and a log file.
  run_program "$dir" "$program" --check --database "$work/clean.fdb" --output "$dir/log.txt" --quiet
  [[ $status -eq 0 ]] || fail "--check without findings exited with $status, not 0: $(cat "$dir/stderr")"
  [[ ! -s $dir/stdout ]] || fail "--check --output also wrote to standard output"
  same_bytes "the log file of --check --output" "$work/expected-clean.txt" "$dir/log.txt"

  # No options and no display: one line, status 2.
  run_program "$dir" "$program"
  [[ $status -eq 2 ]] || fail "without a display the program exited with $status, not 2"
  [[ $(wc -l <"$dir/stderr") -eq 1 ]] || fail "without a display the program wrote: $(cat "$dir/stderr")"
  grep -qF -- '--check' "$dir/stderr" || fail "without a display the program did not point to --check"
  rm -f "$work/root/opt/tovek/tovek.ini"
}

# The folders the package writes to, as they are.
snapshot() {
  # Caches that other packages' triggers (re)build when any package adds or
  # removes a desktop entry or an icon belong to no package.
  find /opt /usr/bin /usr/share/applications /usr/share/icons/hicolor /usr/share/metainfo \
    /usr/share/man/man1 /usr/share/doc /usr/share/lintian -xdev 2>/dev/null |
    grep -vxE '/usr/share/applications/mimeinfo.cache|/usr/share/icons/hicolor/icon-theme.cache' | sort
}

installed() {
  dpkg-query -W -f='${Status}' datumkontroll 2>/dev/null | grep -q 'install ok installed'
}

step_install() {
  local work=$1 deb dir new
  if [[ ${CI:-} != true || $(id -u) -ne 0 ]]; then
    echo "skipped: installs into the system only as root with CI=true"
    exit $SKIP
  fi
  deb=$(package_file "$work")
  dir=$work/installed
  rm -rf "$dir"
  mkdir -p "$dir/home" "$dir/runtime"
  chmod 700 "$dir/runtime"
  ! installed || fail "datumkontroll is installed already; this test installs and purges it"
  [[ ! -e /opt/tovek/tovek.ini ]] || fail "/opt/tovek/tovek.ini exists; this test would replace it"
  export DEBIAN_FRONTEND=noninteractive

  # Every dependency is there already (the build needs the same libraries),
  # so installing adds this package and nothing else.
  new=$(apt-get install -s -y --no-install-recommends "$deb" | awk '/^Inst / { print $2 }')
  [[ $new == datumkontroll ]] || fail "installing would also add: $(echo "$new" | grep -vx datumkontroll | tr '\n' ' ')"

  snapshot >"$dir/before"
  trap 'rm -f /opt/tovek/tovek.ini; apt-get purge -y -q datumkontroll >/dev/null 2>&1 || true' EXIT
  apt-get install -y -q --no-install-recommends "$deb" >"$dir/apt-install.log" 2>&1 ||
    { cat "$dir/apt-install.log" >&2; fail "apt-get install"; }
  installed || fail "not installed after apt-get install"
  [[ $(readlink -f /usr/bin/datumkontroll) == /opt/tovek/datumkontroll ]] || fail "/usr/bin/datumkontroll"
  [[ $(command -v datumkontroll) == /usr/bin/datumkontroll ]] || fail "datumkontroll is not found on the PATH"
  # (Unless this system's dpkg leaves manual pages out.)
  if ! grep -rqs '^path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d; then
    [[ $(man -w datumkontroll) == /usr/share/man/man1/datumkontroll.1.gz ]] || fail "man -w datumkontroll"
  fi

  # Through the link: the program finds tovek.ini beside its real file.
  printf '[COMMON]\r\nDatabaseName=%s\r\n' "$work/findings.fdb" >/opt/tovek/tovek.ini
  run_program "$dir" datumkontroll --check
  [[ $status -eq 1 ]] || fail "the installed program's --check exited with $status, not 1: $(cat "$dir/stderr")"
  same_bytes "the installed program's log" "$work/expected-findings.txt" "$dir/stdout"
  rm -f /opt/tovek/tovek.ini

  apt-get purge -y -q datumkontroll >"$dir/apt-purge.log" 2>&1 ||
    { cat "$dir/apt-purge.log" >&2; fail "apt-get purge"; }
  trap - EXIT
  local state
  state=$(dpkg-query -W -f='${Status}' datumkontroll 2>/dev/null || true)
  [[ -z $state || $state == *' not-installed' ]] || fail "after apt-get purge dpkg says: $state"
  snapshot >"$dir/after"
  diff "$dir/before" "$dir/after" || fail "installing and purging changed the folders above"
}

case $step in
build) step_build "$@" ;;
contents) step_contents "$@" ;;
lintian) step_lintian "$@" ;;
validate) step_validate "$@" ;;
run) step_run "$@" ;;
install) step_install "$@" ;;
clean) rm -rf "${1:?work}" ;;
*) fail "unknown step $step" ;;
esac
