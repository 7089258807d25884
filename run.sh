#!/usr/bin/env bash
# Installs what is missing, builds the program, creates (once) an embedded demo
# database with a tovek.ini beside the program, and starts the program on it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
bash scripts/install-deps.sh
bash scripts/build.sh datumkontroll

program=$PWD/build/app/datumkontroll
demo="$PWD/build/demo/Tovek demo åäö.fdb"
bash scripts/make-demo-db.sh "$demo"
printf '[COMMON]\r\nDatabaseName=%s\r\n' "$demo" > "$(dirname "$program")/tovek.ini"
echo "Settings: $(dirname "$program")/tovek.ini"

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display is available (DISPLAY is not set), so the window cannot be shown."
  echo "Start $program on a desktop, or run scripts/screenshot.sh for a picture of a run."
  exit 0
fi
exec "$program"
