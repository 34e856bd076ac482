# Sourced by the shell tests that play the plug-in in a real host on JACK's dummy backend.
# start_jack_server PERIOD: starts a server under a name of this shell's own (so no other run or JACK
# server on the machine is reached) and waits until it answers. Every process whose id the caller adds
# to `pids` is stopped on exit, the server (pids[0]) last. Needs `work`, a folder for the logs.

export JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="krv_test_${BASHPID}_${RANDOM}"
pids=()

fail() { echo "${test_name:-host test}: $*" >&2; exit 1; }

stop_processes() {
    # Children first, the server last, each given time to leave cleanly (a killed server leaves
    # its entry in JACK's shared registry, which holds only a few).
    local p
    for p in "${pids[@]:1}"; do kill "$p" 2>/dev/null; done
    for _ in $(seq 1 50); do
        local alive=0
        for p in "${pids[@]:1}"; do kill -0 "$p" 2>/dev/null && alive=1; done
        [ "$alive" = 0 ] && break
        sleep 0.1
    done
    if [ "${#pids[@]}" -gt 0 ]; then
        kill "${pids[0]}" 2>/dev/null
        for _ in $(seq 1 50); do kill -0 "${pids[0]}" 2>/dev/null || break; sleep 0.1; done
    fi
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
}
trap stop_processes EXIT

start_jack_server() {
    # One start-up at a time on this machine: JACK's shared registry, cleared below when no server
    # runs, is common to all servers.
    exec 9>/tmp/krv_jalv_test.lock
    flock -w 300 9 || fail "another run holds the JACK start-up lock"

    # Leftovers of servers that were killed: when no JACK server runs at all, its shared state is stale.
    if ! pgrep -x jackd >/dev/null && ! pgrep -x jackdbus >/dev/null; then
        rm -rf /dev/shm/jack-shm-registry /dev/shm/jack-[0-9]* /dev/shm/jack_* 2>/dev/null
    fi

    # Without the lock's descriptor: the server would hold the lock for as long as it runs.
    jackd --no-realtime -d dummy -r 48000 -p "$1" >"$work/jackd.log" 2>&1 9>&- &
    pids+=($!)
    jack_wait -w -t 60 >/dev/null || fail "JACK server did not start"
    exec 9>&- # started: other runs may start theirs beside it
}
