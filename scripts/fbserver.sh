#!/usr/bin/env bash
# A throwaway Firebird 3 SuperServer on loopback for the test suite.
#
#   fbserver.sh start   STATE_DIR   (re)start a private server rooted at STATE_DIR
#   fbserver.sh restart STATE_DIR   stop and start it again with the same port,
#                                   password and databases (a server restart)
#   fbserver.sh stop    STATE_DIR   stop it; harmless when nothing runs
#   fbserver.sh address STATE_DIR   print 127.0.0.1/PORT of the running server
#
# After start, STATE_DIR holds: port, password (SYSDBA, mode 600, no trailing
# newline), pid, server.log. Clients attach with "127.0.0.1/PORT:/abs/file.fdb".
#
# The Debian service, /etc/firebird and Debian's security database are never
# used or changed: everything the server reads or writes (except firebird3.0.log,
# whose folder is compiled into Debian's build) lives under STATE_DIR.

set -euo pipefail

FB_SERVER=/usr/sbin/firebird
FB_ISQL=isql-fb
# Firebird appends its own diagnostics here regardless of FIREBIRD; we can only
# read it, so failures show what our server added to it.
FB_SYSLOG=/var/log/firebird/firebird3.0.log
PORT_FIRST=30500
PORT_LAST=30599
START_TIMEOUT=20
STOP_TIMEOUT=10

die() {
    printf 'fbserver: %s\n' "$*" >&2
    exit 1
}

usage() {
    printf 'usage: %s start|restart|stop|address STATE_DIR\n' "${0##*/}" >&2
    exit 2
}

now_ms() {
    local t=${EPOCHREALTIME/[.,]/}
    printf '%s' $((t / 1000))
}

# Debian puts the root under the multiarch libdir; find it instead of assuming amd64.
find_debian_root() {
    local d
    for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0; do
        if [[ -f $d/firebird.msg && -d $d/plugins ]]; then
            printf '%s' "$d"
            return 0
        fi
    done
    return 1
}

check_installed() {
    [[ -x $FB_SERVER ]] ||
        die "Firebird server binary $FB_SERVER not found; install the firebird3.0-server package"
    command -v "$FB_ISQL" >/dev/null 2>&1 ||
        die "$FB_ISQL not found; install the firebird3.0-utils package"
    FB_HOME=$(find_debian_root) ||
        die "Firebird 3.0 root (firebird.msg, plugins/) not found under /usr/lib; install firebird3.0-server"
}

# The server is recognised by its environment rather than by the pid file alone,
# so a stale pid file never makes us kill an unrelated process, and a server whose
# pid file was lost (interrupted run, wiped folder) is still found.
is_our_server() {
    local pid=$1 comm='' exe var
    local -a environ
    # Cheap builtin filter first: this runs for every process on the machine.
    read -r comm 2>/dev/null <"/proc/$pid/comm" || return 1
    [[ $comm == "${FB_SERVER##*/}" ]] || return 1
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 1
    [[ $exe == "$FB_SERVER" || $exe == "$FB_SERVER (deleted)" ]] || return 1
    mapfile -d '' environ 2>/dev/null <"/proc/$pid/environ" || return 1
    for var in "${environ[@]}"; do
        [[ $var == "FIREBIRD=$STATE" ]] && return 0
    done
    return 1
}

our_server_pids() {
    local p pid
    for p in /proc/[0-9]*; do
        pid=${p#/proc/}
        if is_our_server "$pid"; then printf '%s\n' "$pid"; fi
    done
}

# kill -0 also succeeds on a zombie child that has not been reaped yet.
alive() {
    local state=''
    kill -0 "$1" 2>/dev/null || return 1
    read -r _ _ state _ 2>/dev/null <"/proc/$1/stat" || return 1
    [[ $state != Z ]]
}

wait_gone() {
    local deadline=$(($(now_ms) + $2 * 1000)) pid
    while :; do
        local any=0
        for pid in $1; do
            alive "$pid" && any=1
        done
        ((any)) || return 0
        (($(now_ms) < deadline)) || return 1
        sleep 0.05
    done
}

stop_server() {
    local pids
    pids=$(our_server_pids | tr '\n' ' ')
    if [[ -n ${pids// /} ]]; then
        # shellcheck disable=SC2086
        kill -TERM $pids 2>/dev/null || true
        # Firebird needs one to two seconds to wind down after TERM.
        if ! wait_gone "$pids" "$STOP_TIMEOUT"; then
            # shellcheck disable=SC2086
            kill -KILL $pids 2>/dev/null || true
            wait_gone "$pids" 5 || die "server pid(s) $pids for $STATE will not die"
        fi
    fi
    rm -f "$STATE/pid"
}

# Inodes of sockets listening on a TCP port, from the kernel tables: no ss or
# netstat on a minimal machine, and a connect test cannot tell whose socket it is.
listening_inodes() {
    local hex
    printf -v hex '%04X' "$1"
    awk -v want=":$hex" '$4 == "0A" && substr($2, length($2) - 4) == want { print $10 }' \
        /proc/net/tcp /proc/net/tcp6 2>/dev/null || true
}

pid_owns_inode() {
    local pid=$1 inode=$2 fd
    for fd in /proc/"$pid"/fd/*; do
        [[ $(readlink "$fd" 2>/dev/null) == "socket:[$inode]" ]] && return 0
    done
    return 1
}

random_password() {
    local pw=''
    while ((${#pw} < 24)); do
        pw+=$(LC_ALL=C tr -dc 'A-Za-z0-9' < <(head -c 256 /dev/urandom))
    done
    printf '%s' "${pw:0:24}"
}

sql_str() {
    printf '%s' "${1//\'/\'\'}"
}

# Clients must behave like the tests: Debian's default client configuration,
# no credentials from the environment, and the character set the tests use
# (it proves the server found its character-set module).
client_isql() {
    env -u FIREBIRD -u FIREBIRD_LOCK -u FIREBIRD_TMP -u FIREBIRD_MSG \
        -u ISC_USER -u ISC_PASSWORD "$FB_ISQL" -q -bail -ch ISO8859_1
}

write_config() {
    local port=$1
    cat >"$STATE/firebird.conf" <<EOF
# Rewritten by scripts/fbserver.sh at every start.
# One process owns every attachment, so stopping it is a single pid.
ServerMode = Super
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
# Srp only: Debian's default client offers Srp first, and Legacy_Auth would
# accept passwords truncated to eight characters.
AuthServer = Srp
AuthClient = Srp
UserManager = Srp
# Enabled, not Required, so clients configured without wire encryption still get in.
WireCrypt = Enabled
# \$(root) is STATE_DIR (from FIREBIRD); keeps blanks in the path out of this file.
SecurityDatabase = \$(root)/security3.fdb
# Test databases live anywhere in the build tree.
DatabaseAccess = Full
# Databases that still declare ib_udf/fbudf functions can call them.
UdfAccess = Restrict UDF
EOF
}

write_static_config() {
    cat >"$STATE/databases.conf" <<'EOF'
# Rewritten by scripts/fbserver.sh at every start.
security.db = $(root)/security3.fdb
{
	RemoteAccess = false
}
EOF
    cat >"$STATE/plugins.conf" <<'EOF'
# Rewritten by scripts/fbserver.sh at every start.
Plugin = UDR {
	Module = $(dir_plugins)/udr_engine
	Config = UDR_config
}

Config = UDR_config {
	path = $(dir_plugins)/udr
}
EOF
    # Debian's build resolves intl (and the message file) relative to the root,
    # so without these the server floods its log with "Can't load INTL module".
    local item
    for item in firebird.msg UDF plugins; do
        ln -sfn "$FB_HOME/$item" "$STATE/$item"
    done
    # intl must be a real folder: the engine compares the module's resolved
    # path with the configured one, and through a linked folder the character
    # sets of fbintl (ISO8859_1 among them) stay undefined.
    rm -rf "$STATE/intl"
    mkdir -p "$STATE/intl"
    cp -L "$FB_HOME/intl/libfbintl.so" "$FB_HOME/intl/fbintl.conf" "$STATE/intl/"
}

create_security_db() {
    local out
    # Without our firebird.conf in place the embedded engine would fall back to
    # Debian's own security database and CREATE USER would land there.
    grep -Fqx "SecurityDatabase = \$(root)/security3.fdb" "$STATE/firebird.conf" 2>/dev/null ||
        die "internal error: $STATE/firebird.conf is not in place"
    # The password travels on stdin only: command lines are world-readable in ps.
    if ! out=$(FIREBIRD="$STATE" FIREBIRD_LOCK="$STATE/lock" FIREBIRD_TMP="$STATE/tmp" \
        env -u ISC_USER -u ISC_PASSWORD "$FB_ISQL" -q -bail 2>&1 <<EOF
CREATE DATABASE '$(sql_str "$STATE/security3.fdb")' USER 'SYSDBA';
CREATE USER SYSDBA PASSWORD '$(sql_str "$PASSWORD")' USING PLUGIN Srp;
COMMIT;
SELECT 'srp-users-here' FROM PLG\$SRP WHERE PLG\$USER_NAME = 'SYSDBA';
EOF
    ); then
        die "could not create the security database: $out"
    fi
    [[ $out == *srp-users-here* ]] ||
        die "SYSDBA was not created in $STATE/security3.fdb: $out"
}

SYSLOG_OFFSET=0

show_logs() {
    {
        printf -- '--- tail of %s\n' "$STATE/server.log"
        tail -n 40 "$STATE/server.log" 2>/dev/null || true
        if [[ -r $FB_SYSLOG ]]; then
            printf -- '--- added to %s during this start (shared with other instances)\n' "$FB_SYSLOG"
            tail -c +$((SYSLOG_OFFSET + 1)) "$FB_SYSLOG" 2>/dev/null | tail -n 40 || true
        fi
    } >&2
}

fail_start() {
    printf 'fbserver: %s\n' "$*" >&2
    show_logs
    stop_server 2>/dev/null || true
    exit 1
}

# Returns 0 when our server listens on the port, 1 when it lost the port to
# another process (it would retry bind() for about a minute), and fails the
# start when the server dies or the deadline passes.
await_listen() {
    local pid=$1 port=$2 deadline=$3 inode mine other
    while :; do
        alive "$pid" ||
            fail_start "server exited during startup (port $port)"
        mine=0 other=0
        for inode in $(listening_inodes "$port"); do
            if pid_owns_inode "$pid" "$inode"; then mine=1; else other=1; fi
        done
        ((mine)) && return 0
        ((other)) && return 1
        (($(now_ms) < deadline)) ||
            fail_start "server did not listen on port $port within ${START_TIMEOUT}s"
        sleep 0.05
    done
}

launch_server() {
    # setsid: the server must outlive this script and not hold ctest's output
    # pipes, or the fixture would hang until its timeout.
    (
        cd "$STATE"
        exec env -u ISC_USER -u ISC_PASSWORD \
            FIREBIRD="$STATE" FIREBIRD_LOCK="$STATE/lock" FIREBIRD_TMP="$STATE/tmp" \
            setsid "$FB_SERVER" </dev/null >>"$STATE/server.log" 2>&1 9>&-
    ) &
    local launched=$! i
    SERVER_PID=''
    # env and setsid exec in place (a background job is no group leader, so
    # setsid does not fork): the background pid becomes the server's.
    for ((i = 0; i < 200; i++)); do
        if is_our_server "$launched"; then
            SERVER_PID=$launched
            return 0
        fi
        alive "$launched" || break
        sleep 0.01
    done
    # Last resort should setsid have forked after all.
    SERVER_PID=$(our_server_pids | head -n 1)
    [[ -n $SERVER_PID ]] || fail_start "server exited during startup"
}

probe() {
    local port=$1 out wrong target login
    target="127.0.0.1/$port:$(sql_str "$STATE/probe.fdb")"
    login="USER 'SYSDBA' PASSWORD '$(sql_str "$PASSWORD")'"
    rm -f "$STATE/probe.fdb"
    if ! out=$(client_isql 2>&1 <<<"CREATE DATABASE '$target' $login;"); then
        fail_start "remote create of a probe database failed: $out"
    fi

    # A server that let anyone in would hide broken authentication from the tests.
    wrong=$(random_password)
    if out=$(client_isql 2>&1 <<<"CONNECT '$target' USER 'SYSDBA' PASSWORD '$wrong';"); then
        fail_start "server accepted a wrong SYSDBA password"
    fi
    [[ $out == *"Your user name and password are not defined"* ]] ||
        fail_start "unexpected answer to a wrong password: $out"

    if ! out=$(client_isql 2>&1 <<<"CONNECT '$target' $login; DROP DATABASE;"); then
        fail_start "remote attach/drop of the probe database failed: $out"
    fi
}

cmd_start() {
    local t0 deadline port pid
    # isql's CONNECT does not take doubled quotes inside a file name.
    [[ $STATE != *[$'\n'\']* ]] ||
        die "STATE_DIR must not contain a newline or a single quote: $STATE"
    t0=$(now_ms)
    deadline=$((t0 + START_TIMEOUT * 1000))

    stop_server
    if [[ -r $FB_SYSLOG ]]; then
        SYSLOG_OFFSET=$(stat -c %s "$FB_SYSLOG" 2>/dev/null || echo 0)
    fi

    # Leftover lock files from a killed server would make the new one believe
    # another process still uses the databases.
    rm -rf "$STATE/lock" "$STATE/tmp"
    rm -f "$STATE/security3.fdb" "$STATE/probe.fdb" "$STATE/port" "$STATE/password"
    mkdir -p "$STATE/lock" "$STATE/tmp"
    : >"$STATE/server.log"
    write_static_config
    write_config "$PORT_FIRST"

    PASSWORD=$(random_password)
    (umask 077 && printf '%s' "$PASSWORD" >"$STATE/password")
    chmod 600 "$STATE/password"

    create_security_db

    pid=''
    # The ports are tried from a random one on, not from the first: a
    # server that restarts frees its port for a moment, and a start that
    # always began at the lowest free port would take that one most often.
    local count=$((PORT_LAST - PORT_FIRST + 1)) first=$((RANDOM % (PORT_LAST - PORT_FIRST + 1))) i
    for ((i = 0; i < count; i++)); do
        port=$((PORT_FIRST + (first + i) % count))
        [[ -z $(listening_inodes "$port") ]] || continue
        write_config "$port"
        launch_server
        pid=$SERVER_PID
        printf '%s' "$pid" >"$STATE/pid"
        if await_listen "$pid" "$port" "$deadline"; then
            break
        fi
        # Another server (a parallel start, most likely) bound it first.
        stop_server
        pid=''
    done
    [[ -n $pid ]] || fail_start "no free port in $PORT_FIRST-$PORT_LAST"

    printf '%s' "$port" >"$STATE/port"
    probe "$port"

    printf 'fbserver: ready on 127.0.0.1/%s (pid %s, %s ms)\n' "$port" "$pid" $(($(now_ms) - t0))
}

cmd_restart() {
    local t0 deadline port pid
    t0=$(now_ms)
    deadline=$((t0 + START_TIMEOUT * 1000))
    [[ -f $STATE/port && -f $STATE/security3.fdb ]] || die "no server started for $STATE"
    read -r port <"$STATE/port" || true  # written without a line break
    [[ $port =~ ^[0-9]+$ ]] || die "no server started for $STATE"
    stop_server
    rm -rf "$STATE/lock" "$STATE/tmp"
    mkdir -p "$STATE/lock" "$STATE/tmp"
    launch_server
    pid=$SERVER_PID
    printf '%s' "$pid" >"$STATE/pid"
    await_listen "$pid" "$port" "$deadline" || fail_start "port $port was taken while the server restarted"
    printf 'fbserver: restarted on 127.0.0.1/%s (pid %s, %s ms)\n' "$port" "$pid" $(($(now_ms) - t0))
}

cmd_address() {
    local port=''
    if [[ -f $STATE/port ]]; then
        read -r port <"$STATE/port" || true
    fi
    [[ $port =~ ^[0-9]+$ ]] || die "no server started for $STATE"
    printf '127.0.0.1/%s\n' "$port"
}

[[ $# -eq 2 ]] || usage
ACTION=$1
[[ -n $2 ]] || usage

case $ACTION in
start | restart)
    check_installed
    mkdir -p -- "$2"
    ;;
stop | address)
    if [[ ! -d $2 ]]; then
        [[ $ACTION == stop ]] && exit 0
        die "no server started for $2"
    fi
    ;;
*) usage ;;
esac

STATE=$(cd -- "$2" && pwd -P)

# Serialises start/stop on one STATE_DIR; the server itself never holds fd 9.
exec 9>"$STATE/.fbserver.lock"
flock 9

case $ACTION in
start) cmd_start ;;
restart) cmd_restart ;;
stop)
    stop_server
    ;;
address) cmd_address ;;
esac
