#!/usr/bin/env bash
# Runs the program on the demo database under a virtual X server, presses
# "Kör", waits until the run has ended and saves a PNG of the window.
# Usage: scripts/screenshot.sh [output.png]   (default: docs/screenshot.png)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$root/docs/screenshot.png}")
cd "$root"

# Build, demo database and tovek.ini beside the program, as ./run.sh makes
# them; without a display it stops before starting the program.
env -u DISPLAY -u WAYLAND_DISPLAY bash ./run.sh >/dev/null
program=$root/build/app/datumkontroll

# The X tools: xdotool presses the button, ImageMagick's import takes the picture.
missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb xauth)
command -v xdotool >/dev/null || missing+=(xdotool)
[[ -x /usr/bin/import ]] || missing+=(imagemagick)
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

mkdir -p "$(dirname "$out")"
export PROGRAM=$program OUT=$out
xvfb-run -a -s "-screen 0 1100x500x24" bash -c '
  set -euo pipefail
  "$PROGRAM" & pid=$!
  # The program closes its window on SIGTERM and ends.
  trap "kill -TERM $pid 2>/dev/null && wait $pid || true" EXIT
  # The window, by its exact title, once it is mapped.
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --name "^Kontroll\$" 2>/dev/null | head -n1 || true)
    [[ -n $wid ]] && break
    sleep 0.1
  done
  [[ -n $wid ]] || { echo "The window did not appear." >&2; exit 1; }
  sleep 0.5
  # Click "Kör" (left 824, top 380, 75 x 25) and move the pointer away again.
  xdotool mousemove --window "$wid" 861 392 click 1
  sleep 0.3
  xdotool mousemove 1090 490
  # The run has ended when the window stops changing.
  previous=""; same=0
  for _ in $(seq 240); do
    sleep 0.25
    /usr/bin/import -window "$wid" "$OUT.part.png"
    sum=$(md5sum < "$OUT.part.png")
    if [[ $sum == "$previous" ]]; then same=$((same + 1)); else same=0; fi
    previous=$sum
    [[ $same -ge 4 ]] && break
  done
  mv "$OUT.part.png" "$OUT"
'
echo "Screenshot: $out"
