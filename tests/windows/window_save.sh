# shellcheck shell=bash
# Sourced by the tests that run a whole check in the Windows program's window
# under Wine and save its log through the system's save dialog: the suite's
# database on the test server, the Linux program's log of it to compare with,
# a virtual screen with a Swedish keyboard, and the window driven as a user
# drives it.
#
# The caller sets root (the work tree), sources outcomes.sh (pass, fail,
# expect) and this, calls make_scratch (scratch.sh, sourced here: the
# server's state goes below the scratch folder) and sets shots, where
# screenshots go. Before the window's steps it calls window_width, which
# sets wine, Wine's loader for the program's width, and slow, how many times
# longer every wait is (a 32-bit program runs through an emulator on some
# machines); on its way out, window_cleanup before remove_scratch.
# DK_CHECK_LOCALE and DK_CHECK_SHORT_DATE as in check_log_test.sh;
# DK_LINUX_PROGRAM, a Linux program to compare with instead of this tree's.

# shellcheck source=../../scripts/windows/arch.sh
source "$root/scripts/windows/arch.sh"
# shellcheck source=suite_database.sh
source "$root/tests/windows/suite_database.sh"
# shellcheck source=pe_machine.sh
source "$root/tests/windows/pe_machine.sh"
# shellcheck source=scratch.sh
source "$root/tests/windows/scratch.sh"
locale=${DK_CHECK_LOCALE:-en_US.UTF-8}
wineserver=/usr/lib/wine/wineserver
xvfb_pid=
window_pid=

# window_width PROGRAM_FOLDER: windows_arch and slow for the program there,
# false (with a failure told) when it is of no width Wine runs here.
window_width() {
  local program_machine
  program_machine=$(machine "$1/datumkontroll.exe")
  case $program_machine in
    8664) windows_arch x86_64 ;;
    14c) windows_arch i686 ;;
    *)
      fail "the program's width" "datumkontroll.exe has machine $program_machine, neither x86-64 nor i386"
      return 1
      ;;
  esac
  slow=1
  if [[ $bits == 32 ]]; then
    slow=5
    runs_32bit_programs || { fail "the $bits-bit program" "Wine cannot run 32-bit programs here"; return 1; }
  fi
}

# reference_log: the test server (state in $scratch/server), the suite's
# database on it, and the Linux program's log of it in $linux_log, checked
# to hold findings; sets address, password, suite_database and linux_log.
reference_log() {
  # Up to date with this tree (a no-op after ./test.sh), unless
  # DK_LINUX_PROGRAM names one to take as it is.
  local linux_program=${DK_LINUX_PROGRAM:-${DK_BUILD_DIR:-$root/build}/app/datumkontroll}
  if [[ -z ${DK_LINUX_PROGRAM:-} ]] && ! bash "$root/scripts/build.sh" datumkontroll >"$scratch/linux-build.log" 2>&1; then
    tail -n 20 "$scratch/linux-build.log"
    fail "the Linux program" "it does not build"
    return 1
  fi
  start_test_server || { fail "the test server" "it does not start"; return 1; }
  make_suite_database "$scratch" "$address" "$password" || { fail "the test database" "not made"; return 1; }

  linux_log=$scratch/linux.txt
  local status=0
  env -u ISC_USER LC_ALL="$locale" LANG="$locale" ISC_PASSWORD="$password" \
    "$linux_program" --check --database "$suite_database" --output "$linux_log" --quiet || status=$?
  expect "the Linux program: exit status 1 (findings)" "$status" 1
  # Equal logs mean something only when they hold findings, among them key
  # values in Windows-1252, and are whole.
  local findings
  findings=$(grep -c '=' "$linux_log" 2>/dev/null)
  if ((findings >= 5)) && LC_ALL=C grep -q $'^ .*\x80 rad 1 .*LEVERANS=' "$linux_log" &&
    [[ $(tail -c 7 "$linux_log" | od -An -c | tr -d ' \n') == 'Klar.\r\n' ]]; then
    pass "the Linux log: $findings findings, the key \"€ rad 1\" in Windows-1252, \"Klar.\" and CR LF at the end"
  else
    fail "the Linux log" "$findings findings; expected 5 or more, \"€ rad 1\" as 0x80 and \"Klar.\" with CR LF at the end"
    return 1
  fi
}

# wine_user_formats: the Wine user's regional formats made the Linux
# program's, and wine_locale, the locale to start Windows programs under.
# Wine takes its regional formats from the locale's name, and file names and
# typed text in the C library's character type for that locale: without the
# locale the C library falls back to ASCII, and no name with å ä ö is found.
# Debian's C library has only the locales generated on the machine, and
# C.UTF-8; Wine takes C for en-US, so that one stands in for en_US.UTF-8.
wine_user_formats() {
  local wanted
  wanted=$(tr '[:upper:]' '[:lower:]' <<<"${locale/UTF-8/utf8}")
  if locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | grep -qxF "$wanted"; then
    wine_locale=$locale
  elif [[ $locale == en_US.* ]]; then
    wine_locale=C.UTF-8
  else
    fail "the locale $locale" "not in the C library (localedef -i ${locale%%.*} -f UTF-8 $locale)"
    return 1
  fi
  # The first process under a locale other than the prefix's own makes Wine
  # take that locale's settings afresh, dropping the user's own; reg is that
  # one. The short date is the Linux one, as in check_log_test.sh.
  LC_ALL=$wine_locale LANG=$wine_locale /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\International' \
    /v sShortDate /t REG_SZ /d "${DK_CHECK_SHORT_DATE:-M/d/yy}" /f >/dev/null 2>&1 ||
    fail "the Windows user's short date" "reg add failed"
}

# start_screen: a virtual screen with a Swedish keyboard, as a suite's user
# has: å ä ö are keys of their own there. (Characters missing from the
# layout xdotool types on a spare key, which Wine gives no virtual-key code
# and so drops.) The backslash, which is AltGr and "+" on that layout, goes
# on the key beside the left Shift instead ("< > |" there): a Wine slowed
# down by an emulator at times takes the "+" key without the AltGr pressed
# just before it. The layout is set before Wine's first connection, which
# reads it; -noreset keeps it when the last client leaves.
start_screen() {
  # Wine's desktop process belongs to the prefix's running server and keeps
  # the display it was started with: that server ends before the first window.
  timeout $((120 * slow)) "$wineserver" -w
  exec 3>"$scratch/display"
  Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.2; done
  DISPLAY=:$(cat "$scratch/display")
  export DISPLAY
  setxkbmap -layout se -print |
    sed 's/^\([[:space:]]*xkb_symbols[^{]*{[^}]*\)}/\1 replace key <AE11> { [ plus, question ] }; replace key <LSGT> { [ backslash, bar ] }; }/' |
    xkbcomp -w 0 - "$DISPLAY" >/dev/null 2>&1
  local keymap
  keymap=$(xkbcomp -xkb "$DISPLAY" - 2>/dev/null)
  if [[ $keymap != *aring* || $(grep -c backslash <<<"$keymap") -ne 1 ]]; then
    fail "the Swedish keyboard" "not set on the virtual screen"
    return 1
  fi
}

screenshot() { import -display "$DISPLAY" -window root "$shots/window-save-$1.png" 2>/dev/null; }
# visible_titles: the titles of the screen's visible windows, for a failure.
visible_titles() {
  local id
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    printf '"%s" ' "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}
# visible_window REGEX: the first visible X window whose whole title matches.
visible_window() { xdotool search --onlyvisible --name "^($1)\$" 2>/dev/null | head -n 1; }
# A box the program shows when something fails: the suite's title.
error_box() { visible_window "TovekExport Betalningar"; }
# wait_window REGEX SECONDS: that window, or empty when SECONDS pass first or
# an error box comes instead.
wait_window() {
  local id end=$((SECONDS + $2))
  while ((SECONDS < end)); do
    id=$(visible_window "$1")
    [[ -n $id ]] && { echo "$id"; return; }
    [[ -n $(error_box) ]] && return
    sleep 0.5
  done
}
# press ID KEY...: keys to that window. There is no window manager to ask
# for activation; the input focus is set directly.
press() { xdotool windowfocus --sync "$1" key "${@:2}" 2>/dev/null; }
# wine_ticks: the processor time the prefix's processes have taken so far.
wine_ticks() {
  local total=0 environ stat fields
  while IFS= read -r environ; do
    { read -r stat <"${environ%/environ}/stat"; } 2>/dev/null || continue
    read -r -a fields <<<"${stat##*) }"
    total=$((total + fields[11] + fields[12]))
  done < <(grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null)
  echo "$total"
}
# wait_idle SECONDS: until the prefix's processes rest for two seconds (at
# most SECONDS); true when they did.
wait_idle() {
  local before after end=$((SECONDS + $1))
  before=$(wine_ticks)
  while ((SECONDS < end)); do
    sleep 2
    after=$(wine_ticks)
    ((after - before <= 5)) && return 0
    before=$after
  done
  return 1
}
# program_attachments: "count remote-process" of the attachments other than
# this query's own on the test database.
program_attachments() {
  printf '%s\n' 'SET HEADING OFF;' \
    "SELECT COUNT(*), MAX(MON\$REMOTE_PROCESS) FROM MON\$ATTACHMENTS WHERE MON\$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON\$SYSTEM_FLAG = 0;" |
    env -u ISC_USER -u ISC_PASSWORD LC_ALL=C.UTF-8 isql-fb -q -ch UTF8 -user SYSDBA -password "$password" "$suite_database" 2>/dev/null |
    awk 'NF { $1 = $1; print; exit }'
}

# save_from_window FOLDER TARGET_WINDOWS TARGET: datumkontroll.exe in
# FOLDER (the suite's folder, with tovek.ini) started as from a shortcut
# there; "Kör", then "Spara logg" and the save dialog, where TARGET_WINDOWS
# (the Windows name of TARGET, in a folder of its own that exists) is typed
# as a user types it; the file must be the Linux program's log byte for
# byte. Then the window is closed and must end with 0. The program's output
# goes to $scratch/window.log.
save_from_window() {
  local folder=$1 target_windows=$2 target=$3
  local started=$SECONDS main attached end
  (cd "$folder" && env -u ISC_USER LC_ALL="$wine_locale" LANG="$wine_locale" ISC_PASSWORD="$password" \
    "$wine" ./datumkontroll.exe >"$scratch/window.log" 2>&1
    echo $? >"$scratch/status") &
  window_pid=$!
  main=$(wait_window "Kontroll" $((240 * slow)))
  if [[ -z $main ]]; then
    screenshot failure
    fail "the window" "none shown within $((240 * slow)) s$([[ -n $(error_box) ]] && echo ", an error box instead") (screenshots: $shots)"
    return 1
  fi
  pass "the window, after $((SECONDS - started)) s"
  screenshot 1-started
  # At start the window attaches on a thread of its own, and "Kör" pressed
  # meanwhile stops that attach instead of starting a run. The server tells
  # when the attachment is made; the client has finished with it once Wine's
  # processes rest.
  end=$((SECONDS + 120 * slow))
  while ((SECONDS < end)) && [[ -z $(error_box) ]]; do
    attached=$(program_attachments)
    [[ ${attached%% *} -ge 1 ]] 2>/dev/null && break
    attached=
    sleep 1
  done
  if [[ -z $attached ]]; then
    screenshot failure
    fail "the window attaches at start" "no attachment on the server within $((120 * slow)) s$([[ -n $(error_box) ]] && echo ", an error box instead") (screenshots: $shots)"
    tail -n 20 "$scratch/window.log"
    return 1
  fi
  pass "the window attaches at start, after $((SECONDS - started)) s (${attached#* })"
  wait_idle $((60 * slow)) || echo "note: Wine's processes kept busy after the attach; going on" >&2

  # "Kör" has the focus. The run goes on its own thread, and "Spara logg"
  # saves what the run has found so far; so the log is saved until it holds
  # the run's end, the Linux log's last line, each time anew. The file is
  # written whole and renamed (QSaveFile): once there, it is complete.
  local target_folder last_line run_started saves=0 pause=1 whole=0 dialog written
  target_folder=$(dirname "$target")
  last_line=$(tail -n 1 "$linux_log" | od -An -tx1)
  run_started=$SECONDS
  press "$main" space
  end=$((SECONDS + 300 * slow))
  while :; do
    rm -f "$target"
    # Wherever the dialog left the focus, Ctrl+F puts it on the filter field
    # (with the list's page shown), Tab on "Kör" ("Stoppa" during the run,
    # passed over), and from there Tab, Tab reaches "Spara logg", as users
    # learnt it: the list comes between them.
    press "$main" ctrl+f Tab Tab Tab space
    # Qt gives the system's dialog the title its own would have.
    dialog=$(wait_window "Save As|Spara som" $((60 * slow)))
    if [[ -z $dialog ]]; then
      screenshot failure
      fail "\"Spara logg\" shows the save dialog" "none within $((60 * slow)) s$([[ -n $(error_box) ]] && echo ", an error box instead"); windows shown: $(visible_titles)(screenshots: $shots)"
      break
    fi
    saves=$((saves + 1))
    ((saves == 1)) && pass "\"Spara logg\" shows the save dialog"
    # Its window is there before its controls are; it is ready when Wine
    # rests (during the run the program does not, so at most a few seconds).
    wait_idle $((5 * slow))
    # The name field has the focus; a name the program proposes is replaced.
    press "$dialog" Home shift+End
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    LC_ALL=C.UTF-8 xdotool type --delay 40 "$target_windows"
    ((saves == 1)) && screenshot 2-dialog
    press "$dialog" Return
    written=$((SECONDS + 60 * slow))
    while [[ ! -f $target || -n $(visible_window "Save As|Spara som") ]] && ((SECONDS < written)); do
      sleep 0.5
    done
    if [[ ! -f $target ]]; then
      screenshot failure
      fail "the dialog saves to $target_windows" "no file \"$target\" within $((60 * slow)) s (screenshots: $shots)"
      break
    fi
    if [[ $(tail -n 1 "$target" | od -An -tx1) == "$last_line" ]]; then
      whole=1
      break
    fi
    if ((SECONDS >= end)); then
      screenshot failure
      fail "the run ends" "$saves save(s) in $((SECONDS - run_started)) s, none with the log's last line (screenshots: $shots)"
      break
    fi
    sleep "$pause"
    pause=$((pause < 15 * slow ? pause * 2 : pause))
  done
  if ((whole)); then
    pass "the run, saved whole after $((SECONDS - run_started)) s ($saves save(s))"
    screenshot 3-saved
    if cmp "$linux_log" "$target"; then
      pass "the log saved from the window is the Linux program's, byte for byte ($(wc -c <"$target") bytes)"
    else
      fail "the log saved from the window" "differs from the Linux program's (both in $shots)"
      cp "$linux_log" "$shots/window-save-linux.txt"
      cp "$target" "$shots/window-save-windows.txt"
      diff <(iconv -f WINDOWS-1252 -t UTF-8 "$linux_log") <(iconv -f WINDOWS-1252 -t UTF-8 "$target")
    fi
    expect "nothing else in the folder saved to" "$(ls -A "$target_folder")" "$(basename "$target")"
  fi

  [[ -z $(visible_window "Save As|Spara som") ]] || press "$(visible_window "Save As|Spara som")" Escape
  press "$main" alt+F4
  end=$((SECONDS + 60 * slow))
  while [[ ! -s $scratch/status ]] && ((SECONDS < end)); do sleep 0.5; done
  expect "the window closes: exit status" "$(cat "$scratch/status" 2>/dev/null || echo "none, still open")" 0
  # Whatever the program still does, the next step needs the prefix at rest.
  [[ -s $scratch/status ]]
}

# window_cleanup: a window still open is a failure already told; its
# processes and the prefix's server go with it, and so does the screen (the
# test server goes with the scratch folder, remove_scratch).
window_cleanup() {
  if [[ -n $window_pid && ! -s $scratch/status ]]; then
    kill "$window_pid" 2>/dev/null
    "$wineserver" -k >/dev/null 2>&1
  fi
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
}
