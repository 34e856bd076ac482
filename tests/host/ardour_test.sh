#!/usr/bin/env bash
# Ardour 7 as the host, headless (its Lua session tool on JACK's dummy backend), for the VST3 and the LV2:
# a session with one MIDI track playing the plug-in, Osc1 Range changed from "8" to "16", and a MIDI
# region holding one A3 note. The session is exported, saved, reloaded and exported again: both renders
# must sound the note an octave down (110 Hz), so the change reached the plug-in and came back with the
# reloaded session. A third session automates the LV2's ranges to "16" instead of setting them: its
# render must sound an octave down too (Ardour plays automation of the LV2's properties).
# usage: ardour_test.sh VST3_BUNDLE LV2_BUNDLE WORK_DIR PITCH_TOOL
set -u
vst3_bundle="$(cd "$1" && pwd)"
lv2_bundle="$(cd "$2" && pwd)"
work="$3"
pitch_tool="$4"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fail() { echo "ardour_test: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
# A home of the test's own: Ardour's settings and plug-in cache, and the plug-in's files, start empty.
source "$here/test_home.sh"
use_own_home "$work/home"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
ln -s "$vst3_bundle" "$HOME/.vst3/"
ln -s "$lv2_bundle" "$HOME/.lv2/"
export LV2_PATH="$HOME/.lv2"

scanner=/usr/lib/ardour7/ardour-vst3-scanner
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f -q "$HOME/.vst3/$(basename "$vst3_bundle")" >"$work/scan.log" 2>&1 \
    || fail "the VST3 scanner failed: $(tail -5 "$work/scan.log")"
vst3_id="$(grep -oh 'VST3Info uid="[0-9A-F]*"' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i | head -1 | cut -d'"' -f2)"
[ -n "$vst3_id" ] || fail "the VST3 scanner listed no plug-in"

# Ardour 7.3 headless is not always able to finish: now and then it crashes or loses its JACK server
# (protocol errors, "JACK HALTED") while it sets up a session, runs an export or closes, also with its own
# synth. A step that fails before it saves leaves the session as it was, so each step runs on a fresh JACK
# server up to four times. A step that never finishes skips the test (the host could not run); a wrong
# or missing sound fails it.
step() { # step LOG SCRIPT
    local attempt
    for attempt in 1 2 3 4; do
        [ "$2" = create_session.lua ] && rm -rf "$KRV_SESSION_DIR"
        (
            source "$here/jack_server.sh"
            start_jack_server 1024
            timeout 180 ardour7-lua "$here/ardour/$2" >"$1" 2>&1
            grep -q '^KRV-DONE$' "$1"
        ) && return 0
        mv "$1" "${1%.log}-attempt$attempt.log"
    done
    echo "ardour_test: skipped: Ardour did not finish $2 in four attempts: $(grep -av '^$' "${1%.log}-attempt4.log" | tail -3)"
    exit 77
}

check_pitch() { # check_pitch WAV: A3 an octave down, at a clear level, between 1.5 s and 2.5 s
    local result
    result="$("$pitch_tool" "$1" 1.5 1.0)" || fail "cannot read $1"
    echo "$1: $result" >>"$work/results.txt"
    awk -v r="$result" 'BEGIN { split(r, a, " "); exit !(a[1] > 107.8 && a[1] < 112.2 && a[2] > 0.01) }' \
        || fail "$(basename "$1"): fundamental and peak $result (expected 110 Hz, above 0.01)"
}

for format in VST3 LV2; do
    session="$work/$format/session"
    id="$vst3_id"; [ "$format" = LV2 ] && id="urn:vantik:korvalinde2"
    export KRV_SESSION_DIR="$session" KRV_FORMAT="$format" KRV_PLUGIN_ID="$id" KRV_EXPORT_DIR="$work/$format"
    step "$work/$format-create.log" create_session.lua
    perl "$here/ardour/add_region.pl" "$session" || fail "could not add the MIDI region"
    for pass in first reloaded; do
        KRV_EXPORT_NAME="$pass" step "$work/$format-$pass.log" play_session.lua
        check_pitch "$work/$format/$pass.wav"
    done
done
# Automation of the LV2's parameters, which Ardour lists as the plug-in's properties: the ranges are
# not set but automated to "16", and the played session must sound an octave down.
session="$work/LV2-automated/session"
export KRV_SESSION_DIR="$session" KRV_FORMAT=LV2 KRV_PLUGIN_ID="urn:vantik:korvalinde2" KRV_EXPORT_DIR="$work/LV2-automated" KRV_AUTOMATE=1
step "$work/LV2-automated-create.log" create_session.lua
perl "$here/ardour/add_region.pl" "$session" || fail "could not add the MIDI region"
KRV_EXPORT_NAME=played step "$work/LV2-automated-played.log" play_session.lua
check_pitch "$work/LV2-automated/played.wav"
echo "ardour_test: $(tr '\n' ';' <"$work/results.txt")"
