#!/usr/bin/env bash
# The LV2 editor in a real host's window: jalv.gtk3 on JACK's dummy backend, on the X display this runs
# on (xvfb-run gives it one of its own, with no window manager). The host's window is resized to sizes
# of every kind (narrow, wide, small, large, and back), and after each the editor must lie wholly
# inside the host's area: from the window tree, the editor's window inside the window the host made
# for it, and that inside the host's window; from a screenshot, the drawn editor (whatever is not the
# window background) inside the editor's window, in the proportions of one of its two views (so none of
# it is cut), filling the area's width or height and centred in the other direction; the editor's
# window fills the host's area, and nowhere in that area does the host's own grey show. Then the view
# is switched as a musician does (a click on the FX | XMOD button, Ctrl+X) at a size where the extended
# view at the area's width would not fit, and back: after each switch the other view shows, whole, in
# the same area (jalv does not follow the editor's size request). Screenshots and window trees are kept
# in WORK_DIR; results.txt lists what each step saw. With WINDOW_MANAGER set (a command), that window
# manager runs on the display first. With RESOURCE_ARCHIVE (the built data.cpt5) installed where the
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
host_grey=f6f5f4  # jalv's (GTK's) window background

rm -rf "$work"
mkdir -p "$work"
test_name=jalv_editor_test
# A home of the test's own: the editor opens at its default size, whatever an earlier run stored.
source "$(dirname "${BASH_SOURCE[0]}")/test_home.sh"
use_own_home "$work/home"
if [ -n "$archive" ]; then
    mkdir -p "$HOME/.local/share/Vantik/Korvalinde2/Factory"
    cp "$archive" "$HOME/.local/share/Vantik/Korvalinde2/Factory/data.cpt5"
fi
export LV2_PATH="$(dirname "$bundle_dir")"
[ -n "${DISPLAY:-}" ] || { echo "$test_name: needs an X display (run it under xvfb-run)" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/jack_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_until.sh"
skip() { echo "$test_name: skipped: the host cannot start: $*"; exit 77; }
fail() { echo "$test_name: $*" >&2; exit 1; }
# A JACK server that does not start is the host's trouble, not the plug-in's.
real_fail="$(declare -f fail)"
fail() { skip "$*"; }
start_jack_server 512
eval "$real_fail"

if [ -n "${WINDOW_MANAGER:-}" ]; then
    $WINDOW_MANAGER >"$work/window-manager.log" 2>&1 &
    pids+=($!)
    # Running once it has made the supporting window it names on the root window.
    wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
    wait_until 60 wm_runs || fail "the window manager did not start: $(tail -3 "$work/window-manager.log")"
fi

jalv.gtk3 -n editor "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=("$jalv_pid")

# jalv's window: the top-level window of its process that holds the editor's window.
top=""
jalv_shows() { # (or jalv has ended)
    kill -0 "$jalv_pid" 2>/dev/null || return 0
    top="$(xdotool search --onlyvisible --pid "$jalv_pid" 2>/dev/null | head -1)"
    [ -n "$top" ]
}
wait_until 120 jalv_shows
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

# Waits until the editor's window keeps one geometry for half a second (at most ten seconds): a pause
# between looks, not a verdict (see look_until_shown).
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

# The view whose proportions a drawn rectangle "X Y W H" has: extended, normal, or none (a cut view).
view_of() {
    awk -v d="$1" 'BEGIN { split(d, p, " "); ratio = p[3] / p[4];
        if ((ratio / (2670 / 1809) - 1)^2 < 0.015^2) print "extended";
        else if ((ratio / (2670 / 1448) - 1)^2 < 0.015^2) print "normal";
        else print "none" }'
}

# Takes a screenshot NAME.png and sets g_top, g_area, g_editor and drawn (what the editor drew).
look() {
    local name="$1"
    find_editor || fail "$name: no editor window below jalv's window"
    g_top="$(geometry "$top")"; g_area="$(geometry "$area")"; g_editor="$(geometry "$editor")"
    xwininfo -tree -id "$top" >"$work/$name-tree.txt"
    import -window root "$work/$name.png" 2>>"$work/import.log" || fail "$name: no screenshot"
    drawn="$("$probe" "$work/$name.png" $g_editor "$background")" || fail "$name: cannot read the screenshot"
}

measure() { # measure NAME: on the last look, the view drawn and where the host's grey shows (sets view, grey)
    local name="$1"
    view=none grey=none
    [ "$drawn" != none ] && view="$(view_of "$drawn")"
    # Where the host's grey shows in its area, outside the drawn view (the view itself may hold light
    # colours): bars above, below, left and right of it.
    if [ "$drawn" != none ]; then
        local bars
        bars="$(awk -v d="$drawn" -v a="$g_area" 'BEGIN { split(d, p, " "); split(a, r, " ");
            print r[1], r[2], r[3], p[2] - r[2];
            print r[1], p[2] + p[4], r[3], r[2] + r[4] - p[2] - p[4];
            print r[1], r[2], p[1] - r[1], r[4];
            print p[1] + p[3], r[2], r[1] + r[3] - p[1] - p[3], r[4] }')"
        while read -r bx by bw bh; do
            [ "$bw" -gt 0 ] && [ "$bh" -gt 0 ] || continue
            grey="$("$probe" --same "$work/$name.png" "$bx" "$by" "$bw" "$bh" "$host_grey")" || fail "$name: cannot read the screenshot"
            [ "$grey" = none ] || break
        done <<<"$bars"
    else
        grey="$("$probe" --same "$work/$name.png" $g_area "$host_grey")" || fail "$name: cannot read the screenshot"
    fi
}

check_shown() { # check_shown NAME WHAT [VIEW]: the checks on the last look and its measures; VIEW, if given,
    # must show (with quiet=1: the checks only, nothing written to results.txt)
    local name="$1" what="$2" want="${3:-}"
    [ "${quiet:-0}" = 1 ] \
        || echo "$name: $what -> top $g_top, area $g_area, editor window $g_editor, drawn $drawn ($view view), host grey: $grey" >>"$work/results.txt"

    inside "$g_area" "$g_top" || fail "$name: the host's area $g_area is not inside its window $g_top"
    inside "$g_editor" "$g_area" || fail "$name: the editor's window $g_editor is not inside the host's area $g_area"
    [ "$g_editor" = "$g_area" ] || fail "$name: the editor's window $g_editor does not fill the host's area $g_area"
    [ "$drawn" != none ] || fail "$name: nothing drawn in the editor's window $g_editor"
    [ "$grey" = none ] || fail "$name: the host's grey shows at $grey in its area $g_area (drawn: $drawn)"
    inside "$drawn" "$g_editor" || fail "$name: the drawn editor $drawn is not inside its window $g_editor"
    [ -z "$want" ] || [ "$view" = "$want" ] || fail "$name: the $want view does not show whole: drawn $drawn in the area $g_area"
    # The whole view in its proportions, filling the area one way and centred the other way.
    awk -v d="$drawn" -v a="$g_area" -v v="$view" 'BEGIN {
        split(d, p, " "); split(a, r, " ");
        if (v == "none") exit 1;                                     # a cut view has other proportions
        fillsWidth = p[3] >= r[3] - 3; fillsHeight = p[4] >= r[4] - 3;
        if (!fillsWidth && !fillsHeight) exit 2;
        dx = (p[1] - r[1]) - (r[1] + r[3] - p[1] - p[3]); dy = (p[2] - r[2]) - (r[2] + r[4] - p[2] - p[4]);
        if ((dx < -3 || dx > 3) || (dy < -3 || dy > 3)) exit 3;
        # No row cut off, which the proportions above let pass: the drawn height is the height of the
        # view at the drawn width, within half a pixel (the editor rounds the one side and fits the other).
        d = p[4] - p[3] * (v == "extended" ? 1809 : 1448) / 2670;
        if (d < -0.501 || d > 0.501) exit 4;
    }'
    case $? in
        0) ;;
        1) fail "$name: the drawn editor $drawn does not have a view's proportions (cut?) in the area $g_area" ;;
        2) fail "$name: the drawn editor $drawn fills neither the width nor the height of the area $g_area" ;;
        3) fail "$name: the drawn editor $drawn is not centred in the area $g_area" ;;
        *) fail "$name: the drawn $view view $drawn is not as tall as the view at its width (a row cut off?) in the area $g_area" ;;
    esac
}

# Looks again and again (each time once the windows have settled) until the condition holds and the checks
# of check_shown pass on what is seen, or a minute has passed: a busy machine may take its time to resize
# and redraw, and a look in the middle of it would see a half-done editor. The checks then run on the last
# look, and their result stands.
look_until_shown() { # look_until_shown NAME WHAT VIEW CONDITION...: VIEW may be empty
    local name="$1" what="$2" want="$3"
    shift 3
    local deadline=$((SECONDS + 60))
    while :; do
        kill -0 "$jalv_pid" 2>/dev/null || fail "$name: jalv ended: $(tail -5 "$work/jalv.log")"
        settle
        look "$name"
        measure "$name"
        "$@" && (quiet=1 check_shown "$name" "$what" "$want") >/dev/null 2>&1 && break
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.2
    done
    check_shown "$name" "$what" "$want"
}

size_taken() { # size_taken WIDTH HEIGHT: jalv's window has that size, and the area it gives the editor is all of it
    [ "$(echo "$g_top" | cut -d' ' -f3-4)" = "$1 $2" ] && [ "$g_area" = "$g_top" ]
}

check_size() { # check_size NAME WIDTH HEIGHT
    xdotool windowsize "$top" "$2" "$3"
    look_until_shown "$1" "window $2 x $3" "" size_taken "$2" "$3"
}

switch_view() { # switch_view NAME click|key VIEW: switches to VIEW as a musician does, then checks
    local name="$1" how="$2" want="$3"
    look "$name-before"
    [ "$drawn" != none ] || fail "$name: nothing drawn before the switch"
    local x y
    if [ "$how" = click ]; then
        # The FX | XMOD button's middle: (2475, 72) in the view's native units, 2670 wide, in both views.
        read -r x y < <(awk -v d="$drawn" 'BEGIN { split(d, p, " "); s = p[3] / 2670;
            printf "%d %d\n", p[1] + 2475 * s, p[2] + 72 * s }')
        xdotool mousemove --sync "$x" "$y" click 1
    else
        # Keys go where the pointer is (no window manager) or to the focused window: the editor's.
        read -r x y < <(awk -v d="$drawn" 'BEGIN { split(d, p, " "); printf "%d %d\n", p[1] + p[3] / 2, p[2] + p[4] * 0.45 }')
        xdotool mousemove --sync "$x" "$y"
        xdotool key --clearmodifiers ctrl+x
    fi
    # Until the other view shows, whole (the view is one of the checks).
    look_until_shown "$name" "$how to the $want view" "$want" true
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

# View switches in a window where the extended view, at the area's width, is taller than the area
# (1200 x 700 with a window manager, as a musician might have it; 1200 x 800 without, jalv's own menu
# bar above the area), and in a wide one.
switch_height=800
[ -n "${WINDOW_MANAGER:-}" ] && switch_height=700
switch_view to-normal-click click normal
check_size normal-1200 1200 "$switch_height"
switch_view to-extended-click click extended
switch_view to-normal-key key normal
switch_view to-extended-key key extended
check_size extended-wide 1800 600
switch_view wide-to-normal-click click normal
switch_view wide-to-extended-key key extended

# View switches where the new view, fitted into the area, fills it to a pixel: its size at the area's
# width (its edges rounded outwards) is the area itself, or a pixel off it and rounded back into it by
# JUCE's wrapper. Each case is the host's area (the window's size: jalv runs here without its menu bar,
# about 25 px, so with it these are the areas of windows that much taller) and the view switched to by a
# click on FX | XMOD; the switch back is by Ctrl+X. Sizes where the old view's box stayed, and a pixel
# beside each.
fill_cases=(
    "700x474 extended" "700x475 extended" "700x476 extended"
    "1000x677 extended" "1000x678 extended" "1000x679 extended"
    "800x542 extended" "800x543 extended" "800x544 extended"
    "1200x651 normal" "1200x652 normal" "1200x653 normal"
    "700x380 normal" "700x381 normal" "700x382 normal"
    "1241x675 normal" "1242x675 normal" "1243x675 normal" "1244x675 normal" "1245x675 normal"
)
for fill_case in "${fill_cases[@]}"; do
    read -r fill_size fill_view <<<"$fill_case"
    fill_from=normal
    [ "$fill_view" = normal ] && fill_from=extended
    check_size "fill-$fill_size" "${fill_size%x*}" "${fill_size#*x}"
    [ "$(view_of "$drawn")" = "$fill_from" ] || switch_view "fill-$fill_size-to-$fill_from" key "$fill_from"
    switch_view "fill-$fill_size-to-$fill_view" click "$fill_view"
    switch_view "fill-$fill_size-back-to-$fill_from" key "$fill_from"
done
echo "$test_name: $(tr '\n' ';' <"$work/results.txt")"
