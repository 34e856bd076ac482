#!/usr/bin/env bash
# The LV2 editor in a real host's window: jalv.gtk3 on JACK's dummy backend, on the X display this runs
# on (xvfb-run gives it one of its own, with no window manager). The host's window is resized to sizes
# of every kind (narrow, wide, small, large, and back), and after each the editor must lie wholly
# inside the host's area: from the window tree, the editor's window inside the window the host made
# for it, and that inside the host's window; from a screenshot, the drawn editor (whatever is not the
# window background) inside the editor's window, in the proportions of one of its two views (so none of
# it is cut), filling the area's width or height and centred in the other direction. Screenshots and
# window trees are kept in WORK_DIR. With RESOURCE_ARCHIVE (the built data.cpt5) installed where the
# plug-in finds it, the editor shows its panels rather than its resource-missing notice.
# Skips (exit 77) only when the host cannot start: no JACK server, or jalv not connecting to it.
# usage: jalv_editor_test.sh LV2_BUNDLE_DIR WORK_DIR IMAGE_PROBE [RESOURCE_ARCHIVE]
set -u
bundle_dir="$(cd "$1" && pwd)"
work="$2"
probe="$3"
archive="${4:-}"
uri="urn:vantik:korvalinde2"
background=214652 # the editor's window background (its look-and-feel's kr2DarkBlue)
corner=18         # JUCE's resize corner at the editor's bottom right, left out of the screenshot check

rm -rf "$work"
mkdir -p "$work"
test_name=jalv_editor_test
# A home of the test's own: the editor opens at its default size, whatever an earlier run stored.
export HOME="$work/home"
mkdir -p "$HOME"
if [ -n "$archive" ]; then
    mkdir -p "$HOME/.local/share/Vantik/Korvalinde2/Factory"
    cp "$archive" "$HOME/.local/share/Vantik/Korvalinde2/Factory/data.cpt5"
fi
export LV2_PATH="$(dirname "$bundle_dir")"
[ -n "${DISPLAY:-}" ] || { echo "$test_name: needs an X display (run it under xvfb-run)" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/jack_server.sh"
skip() { echo "$test_name: skipped: the host cannot start: $*"; exit 77; }
fail() { echo "$test_name: $*" >&2; exit 1; }
# A JACK server that does not start is the host's trouble, not the plug-in's.
real_fail="$(declare -f fail)"
fail() { skip "$*"; }
start_jack_server 512
eval "$real_fail"

jalv.gtk3 -n editor "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=("$jalv_pid")

# jalv's window: the top-level window of its process that holds the editor's window.
top=""
for _ in $(seq 1 200); do
    kill -0 "$jalv_pid" 2>/dev/null || break
    top="$(xdotool search --onlyvisible --pid "$jalv_pid" 2>/dev/null | head -1)"
    [ -n "$top" ] && break
    sleep 0.1
done
if [ -z "$top" ]; then
    grep -q "Failed to connect to audio system" "$work/jalv.log" \
        && skip "jalv did not connect to JACK: $(grep -v '^$' "$work/jalv.log" | tail -3)"
    fail "jalv showed no window: $(grep -v '^$' "$work/jalv.log" | tail -5)"
fi

# Absolute geometry "X Y W H" of a window.
geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}

# The editor's window: the deepest window below the host's top-level window (the host embeds it in
# a window of its own), and that window's parent, the area the host gives it.
find_editor() {
    editor="" area=""
    local id depth best=-1
    while read -r depth id; do
        if [ "$depth" -gt "$best" ]; then best=$depth; editor=$id; fi
    done < <(xwininfo -tree -id "$top" | awk '
        /^ +0x[0-9a-f]+ / { match($0, /^ +/); print RLENGTH, $1 }')
    [ -n "$editor" ] || return 1
    area="$(xwininfo -tree -id "$editor" | awk '/Parent window id:/ {print $4}')"
}

# Waits until the editor's window keeps one geometry for half a second.
settle() {
    local last="" now="" same=0
    for _ in $(seq 1 100); do
        find_editor || { sleep 0.1; continue; }
        now="$(geometry "$editor") $(geometry "$area") $(geometry "$top")"
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 5 ] && return 0
        else
            same=0
        fi
        last="$now"
        sleep 0.1
    done
    return 0
}

inside() { # inside "X Y W H" "X Y W H": the first rectangle lies within the second
    awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, " "); split(b, q, " ");
        exit !(p[1] >= q[1] && p[2] >= q[2] && p[1] + p[3] <= q[1] + q[3] && p[2] + p[4] <= q[2] + q[4]) }'
}

check_size() { # check_size NAME WIDTH HEIGHT
    local name="$1"
    xdotool windowsize "$top" "$2" "$3"
    settle
    kill -0 "$jalv_pid" 2>/dev/null || fail "$name: jalv ended: $(tail -5 "$work/jalv.log")"
    find_editor || fail "$name: no editor window below jalv's window"

    local g_top g_area g_editor
    g_top="$(geometry "$top")"; g_area="$(geometry "$area")"; g_editor="$(geometry "$editor")"
    xwininfo -tree -id "$top" >"$work/$name-tree.txt"
    import -window root "$work/$name.png" 2>>"$work/import.log" || fail "$name: no screenshot"

    local drawn
    drawn="$("$probe" "$work/$name.png" $g_editor "$background" "$corner")" || fail "$name: cannot read the screenshot"
    echo "$name: window $2 x $3 -> top $g_top, area $g_area, editor window $g_editor, drawn $drawn" >>"$work/results.txt"

    inside "$g_area" "$g_top" || fail "$name: the host's area $g_area is not inside its window $g_top"
    inside "$g_editor" "$g_area" || fail "$name: the editor's window $g_editor is not inside the host's area $g_area"
    [ "$drawn" != none ] || fail "$name: nothing drawn in the editor's window $g_editor"
    inside "$drawn" "$g_editor" || fail "$name: the drawn editor $drawn is not inside its window $g_editor"
    # The whole view in its proportions, filling the area one way and centred the other way.
    awk -v d="$drawn" -v e="$g_editor" -v a="$g_area" 'BEGIN {
        split(d, p, " "); split(e, q, " "); split(a, r, " ");
        ratio = p[3] / p[4];
        view = (ratio / (2670 / 1809) - 1)^2 < (ratio / (2670 / 1448) - 1)^2 ? 2670 / 1809 : 2670 / 1448;
        if ((ratio / view - 1)^2 > 0.015^2) exit 1;                 # a cut view has other proportions
        fillsWidth = p[3] >= r[3] - 3; fillsHeight = p[4] >= r[4] - 3;
        if (!fillsWidth && !fillsHeight) exit 2;
        dx = (p[1] - r[1]) - (r[1] + r[3] - p[1] - p[3]); dy = (p[2] - r[2]) - (r[2] + r[4] - p[2] - p[4]);
        if ((dx < -3 || dx > 3) || (dy < -3 || dy > 3)) exit 3;
    }'
    case $? in
        0) ;;
        1) fail "$name: the drawn editor $drawn does not have a view's proportions (cut?) in the area $g_area" ;;
        2) fail "$name: the drawn editor $drawn fills neither the width nor the height of the area $g_area" ;;
        *) fail "$name: the drawn editor $drawn is not centred in the area $g_area" ;;
    esac
}

settle
check_size opened "$(geometry "$top" | cut -d' ' -f3)" "$(geometry "$top" | cut -d' ' -f4)"
check_size small 700 500
check_size narrow 500 1100
check_size wide 1800 600
check_size large 1800 1150
check_size tiny 360 240
check_size grown 1600 1100
check_size square 900 900
echo "$test_name: $(tr '\n' ';' <"$work/results.txt")"
