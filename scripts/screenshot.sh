#!/usr/bin/env bash
# Runs the program under a virtual X server on the demo database with a long
# table added, presses "Kör", and saves a PNG of the window in the middle of
# the run: the lines so far, the progress band, "Stoppa".
# Usage: scripts/screenshot.sh [output.png]   (default: docs/screenshot.png)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$root/docs/screenshot.png}")
cd "$root"

# Build, demo database and tovek.ini beside the program, as ./run.sh makes
# them; without a display it stops before starting the program.
env -u DISPLAY -u WAYLAND_DISPLAY bash ./run.sh >/dev/null

# The demo database and a long table of deliveries, made once, so that the
# run lasts long enough to be seen; the program in a folder of its own with
# a tovek.ini that names it.
shot_db="$root/build/demo/Tovek skärmbild.fdb"
if [[ ! -f $shot_db ]]; then
  cp "$root/build/demo/Tovek demo åäö.fdb" "$shot_db.part"
  LC_ALL=C.UTF-8 isql-fb -q -bail -ch UTF8 "$shot_db.part" >/dev/null <<'EOF'
create table LEVERANSER (LEVERANSNR integer not null primary key, AKTID integer, SKICKAD date, MOTTAGEN date);
set term ^;
execute block as declare i integer = 0; begin
  while (i < 3000000) do begin
    insert into LEVERANSER values (:i, mod(:i, 5) + 500, cast('2020-01-01' as date) + :i / 1440.0,
      cast('2020-01-03' as date) + :i / 1300.0);
    i = i + 1;
  end
end^
set term ;^
commit;
EOF
  mv "$shot_db.part" "$shot_db"
fi
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$root/build/app/datumkontroll" "$folder/"
printf '[COMMON]\r\nDatabaseName=%s\r\n' "$shot_db" >"$folder/tovek.ini"
program=$folder/datumkontroll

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
export PROGRAM=$program OUT=$out SHOT_AFTER=${SHOT_AFTER:-2.5}
xvfb-run -a -s "-screen 0 1100x500x24" bash -c '
  set -euo pipefail
  "$PROGRAM" & pid=$!
  # The program closes its window on SIGTERM and ends, its run stopped.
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
  # Into the long table, with the earlier tables'"'"' lines on screen.
  sleep "$SHOT_AFTER"
  /usr/bin/import -window "$wid" "$OUT.part.png"
  mv "$OUT.part.png" "$OUT"
'
echo "Screenshot: $out"
