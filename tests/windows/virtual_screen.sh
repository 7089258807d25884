# shellcheck shell=bash
# Sourced by the Windows tests that open windows on a virtual screen
# (program_test.sh, installer_test.sh).
#
# start_virtual_screen DIR: an Xvfb screen (its number in DIR/display) as
# DISPLAY, and xvfb_pid for the caller to end. The prefix's server ends
# first: Wine's desktop process keeps the display it was started with, and a
# window opened through one that has none never reaches the screen.
start_virtual_screen() {
  /usr/lib/wine/wineserver -w
  exec 3>"$1/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  local _
  for _ in $(seq 50); do [[ -s $1/display ]] && break; sleep 0.2; done
  export DISPLAY=:$(cat "$1/display")
}
