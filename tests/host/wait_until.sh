# Sourced by the shell tests that drive a real host.
# wait_until SECONDS CMD...: runs CMD every tenth of a second until it succeeds (then returns 0 at once)
# or SECONDS have passed (then returns 1). The time-outs are long enough for a machine busy with other
# work; a wait lasts only as long as its condition takes.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
