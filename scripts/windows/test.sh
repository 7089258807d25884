#!/usr/bin/env bash
# Builds the Windows program (scripts/windows/build.sh) and the Windows
# Firebird client (scripts/windows/build-fbclient.sh), and tests them under
# Wine: the test programs, the database layer's among them against a Firebird
# server on loopback (scripts/fbserver.sh, started and stopped by CTest), the
# client's SRP login, wire encryption and compression (tests/windows/fbclient_test.sh), then
# the program itself, its zip and its installer (tests/windows/program_test.sh),
# the installer where it meets a suite's folder as real machines have it
# (tests/windows/installer_test.sh), signing with a throwaway certificate
# (tests/windows/signing_test.sh), then a whole --check against the Linux
# program's (tests/windows/check_log_test.sh), the same, a wrong password and
# a stop against a frozen server with older clients as gds32.dll, stand-ins
# over that client (tests/windows/older_client_test.sh), the same through the
# window, "Kör" and "Spara logg" in the system's save
# dialog (tests/windows/window_save_test.sh), and --date-format/--time-format
# against the same formats in the regional settings
# (tests/windows/given_formats_test.sh), the program as a guest in the
# suite's folder (planted libraries, the VirtualStore's tovek.ini, --help;
# tests/windows/suite_guest_test.sh) and its end at logoff, at Ctrl+C and when
# the console closes (tests/windows/session_end_test.sh).
# Each stage says how long it took. A fresh Wine prefix in build-win64/wine
# (or $DK_WINDOWS_BUILD_DIR/wine) each time.
#
#   scripts/windows/test.sh [x86_64|i686]
#
# i686 tests the 32-bit program in build-win32/ the same way, and with it the
# installer that carries both programs and picks one
# (tests/windows/dual_installer_test.sh), signed too, and a whole check from
# the window of the program it installs beside a suite's 32-bit gds32.dll, and the
# suite's folder as it was after the uninstaller
# (tests/windows/installed_check_test.sh); it installs Debian's wine32 (i386)
# for that, and where the kernel does not execute 32-bit programs, the
# user-mode emulator that runs them (scripts/windows/enable-i386.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
arch=${1:-x86_64}
# shellcheck source=arch.sh
source "$root/scripts/windows/arch.sh"
windows_arch "$arch" || exit 2
started=$SECONDS
# shellcheck source=../stage.sh
source "$root/scripts/stage.sh"
stage_prefix="windows "

build=${DK_WINDOWS_BUILD_DIR:-$root/build-win$bits}
# Whatever ends the run, no test server and no Wine process stays behind.
stop_all() {
  bash "$root/scripts/fbserver.sh" stop "$build/fbserver" >/dev/null 2>&1 || true
  WINEPREFIX=$build/wine /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
}
trap stop_all EXIT

[[ $arch == i686 ]] && export DK_WITH_I686=1
stage "packages" bash "$root/scripts/windows/install-deps.sh"
fbclient_build() { DK_WINDOWS_FBCLIENT=$(bash "$root/scripts/windows/build-fbclient.sh" "$arch"); }
stage "fbclient" fbclient_build
export DK_WINDOWS_FBCLIENT
mapfile -t artefacts < <(DK_WINDOWS_BUILD_DIR=$build bash "$root/scripts/windows/build.sh" "$arch")
[[ ${#artefacts[@]} -eq 2 ]] || { echo "windows build failed" >&2; exit 1; }
qt=$(bash "$root/scripts/windows/build-qt.sh" "$arch")

# shellcheck source=wine_prefix.sh
source "$root/scripts/windows/wine_prefix.sh"
wine_settings "$build/wine" "$build/wine-home"
export LANG=sv_SE.UTF-8 LC_ALL=sv_SE.UTF-8
unset DISPLAY
runtime=$(dirname "$("$triple-g++-posix" -print-file-name=libstdc++-6.dll)")
export WINEPATH="Z:${qt//\//\\}\\bin;Z:${runtime//\//\\};Z:\\usr\\$triple\\lib"
stage "wine prefix" make_prefix

# The installer for both widths carries the 64-bit program too: its test
# needs that build as well (without this run's 32-bit client).
dual_setup() { setup=$(env -u DK_WINDOWS_FBCLIENT bash "$root/scripts/windows/build-dual.sh"); }

stage "unit tests under wine" ctest --test-dir "$build" --output-on-failure
stage "firebird client under wine" bash "$root/tests/windows/fbclient_test.sh" "$arch"
stage "program tests under wine" bash "$root/tests/windows/program_test.sh" "${artefacts[0]}" "${artefacts[1]}"
stage "installer in the suite's folder" bash "$root/tests/windows/installer_test.sh" "${artefacts[0]}" "${artefacts[1]}"
stage "signing" bash "$root/tests/windows/signing_test.sh" "$build" "$arch"
# These set the Wine user's regional settings (to the Linux locale's, then
# to each pair of formats the options are held against).
stage "check log against linux" bash "$root/tests/windows/check_log_test.sh" "${artefacts[0]}"
stage "older clients as gds32.dll" \
  bash "$root/tests/windows/older_client_test.sh" "${artefacts[0]}" "$build/tests/windows/standin-clients"
program_folder=$(dirname "${artefacts[0]}")/stage/$(basename "${artefacts[0]}" .zip)
stage "window's saved log against linux" \
  bash "$root/tests/windows/window_save_test.sh" "$program_folder" "$DK_WINDOWS_FBCLIENT/bin"
stage "formats given against the settings" bash "$root/tests/windows/given_formats_test.sh" "${artefacts[0]}"
stage "a guest in the suite's folder" bash "$root/tests/windows/suite_guest_test.sh" "${artefacts[0]}"
stage "the end when Windows asks" bash "$root/tests/windows/session_end_test.sh" "${artefacts[0]}"
if [[ $arch == i686 ]]; then
  stage "installer for both widths: build" dual_setup
  stage "installer for both widths" bash "$root/tests/windows/dual_installer_test.sh" "$setup"
  stage "installer for both widths: signing" bash "$root/tests/windows/signing_test.sh" "$build" "$arch" both
  # The suites' case whole: beside the suite's 32-bit gds32.dll (this run's
  # client under that name), a check from the installed program's window.
  stage "installer for both widths: a check from the installed program" \
    bash "$root/tests/windows/installed_check_test.sh" "$setup" "$DK_WINDOWS_FBCLIENT/bin"
fi
/usr/lib/wine/wineserver -k || true
echo "== windows all: $((SECONDS - started)) s" >&2
