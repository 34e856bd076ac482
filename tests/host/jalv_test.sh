#!/usr/bin/env bash
# Runs the built LV2 bundle in a real host: jalv on a JACK server with the dummy backend.
# Plays a note loop into the plug-in's MIDI input and records its outputs.
# usage: jalv_test.sh LV2_BUNDLE_DIR WORK_DIR [MIN_RMS]
set -u
bundle_dir="$(cd "$(dirname "$1")" && pwd)"
work="$2"
min_rms="${3:-}"
uri="urn:vantik:korvalinde2"

mkdir -p "$work"
test_name=jalv_test
export LV2_PATH="$bundle_dir"
source "$(dirname "${BASH_SOURCE[0]}")/jack_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_until.sh"
start_jack_server 512

# jalv reads commands from standard input, and ends when it closes: keep it open with a FIFO fed by a
# sleeping process that lives until the test ends (stopped with the others), however long a busy machine
# makes the test.
fifo="$work/jalv.in"
rm -f "$fifo"; mkfifo "$fifo"
sleep infinity >"$fifo" &
pids+=($!)
jalv -x -n synth "$uri" <"$fifo" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=("$jalv_pid")

ports=""
has_ports() { # the plug-in's MIDI input and two audio outputs are on the server (or jalv has ended)
    ports="$(jack_lsp 2>/dev/null | grep '^synth:' || true)"
    [ "$(echo "$ports" | grep -c '^synth:')" -ge 3 ] || ! kill -0 "$jalv_pid" 2>/dev/null
}
wait_until 60 has_ports
echo "$ports" >"$work/ports.txt"
midi_in="$(jack_lsp -t 2>/dev/null | grep -A1 '^synth:' | awk '/^synth:/{p=$0} /midi/{print p}' | head -1)"
outs=($(jack_lsp -t 2>/dev/null | awk '/^synth:/{p=$0; next} /audio/ && p!="" {print p} {p=""}' | grep -iv in))
[ -n "$midi_in" ] || fail "no MIDI input port (ports: $ports; jalv log: $(tail -5 "$work/jalv.log"))"
[ "${#outs[@]}" -ge 2 ] || fail "expected two audio outputs, found: ${outs[*]}"

jack_midiseq seq 48000 0 60 24000 >/dev/null 2>&1 &
pids+=($!)
has_sequencer() { jack_lsp | grep -q '^seq:out'; }
wait_until 30 has_sequencer
jack_connect seq:out "$midi_in" || fail "could not connect the sequencer"

wav="$work/out.wav"
rm -f "$wav"
jack_capture -d 2 -dc -p "${outs[0]}" -p "${outs[1]}" "$wav" >"$work/capture.log" 2>&1 || fail "capture failed"
[ -s "$wav" ] || fail "nothing recorded"

stats="$(sox "$wav" -n stat 2>&1)"
echo "$stats" >"$work/stat.txt"
echo "$stats" | grep -qi "nan\|inf" && fail "non-finite samples: $stats"
if [ -n "$min_rms" ]; then
    rms="$(echo "$stats" | awk -F: '/RMS +amplitude/{gsub(/ /,"",$2); print $2}')"
    awk -v r="$rms" -v m="$min_rms" 'BEGIN{exit !(r >= m)}' || fail "RMS $rms below $min_rms"
fi
echo "jalv_test: loaded, ports ${outs[*]}, recorded $(stat -c %s "$wav") bytes"
