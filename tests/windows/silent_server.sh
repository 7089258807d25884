# shellcheck shell=bash
# Sourced by the Windows tests (program_test.sh and session_end_test.sh) that
# need a server which takes a connection and never answers, so that a run
# waits on its attach for as long as the test needs. start_silent_server FILE:
# such a server on a free port of loopback, its port written to FILE once it
# listens; silent_pid its process.
start_silent_server() {
  python3 -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
held = []
while True:
    held.append(s.accept()[0])
' "$1" &
  silent_pid=$!
  for _ in $(seq 50); do [[ -s $1 ]] && break; sleep 0.2; done
}
