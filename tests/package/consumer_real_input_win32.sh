#!/usr/bin/env bash
# The documentation's example host as a Windows program under Wine, used by hand with real
# pointer input (--interactive): the button's hover ends when the pointer leaves the window, a
# double click on Open leaves open the pop-up its first click opened, a click elsewhere closes
# it, and another program taking the activation closes it at once, with no input after it.
#
#   consumer_real_input_win32.sh PATH/consumer.exe LAYOUT
#
# An X server and a Wine prefix of its own (so a wineserver of its own), of the architecture
# WINEARCH names (win32 unless set), its programs started with KZ_WINE_LOADER (wine unless
# set), as in the test run around it; every wait is a bounded poll; it stops only what it
# started, by pid, and its own prefix's wineserver.
set -uo pipefail

consumer=${1:?usage: consumer_real_input_win32.sh PATH/consumer.exe LAYOUT}
layout=${2:?usage: consumer_real_input_win32.sh PATH/consumer.exe LAYOUT}
wine=${KZ_WINE_LOADER:-wine}
for tool in Xvfb xdotool import "$wine" wineserver od; do
    command -v "$tool" >/dev/null 2>&1 || { echo "real input: $tool is missing (./run installs it)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kzui-consumer-input.XXXXXX")
xvfb_pid="" consumer_pid="" other_pid="" failures=0
cleanup() {
    for pid in "$other_pid" "$consumer_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
    done
    if [ -d "$work/prefix" ]; then
        WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
        WINEPREFIX="$work/prefix" wineserver -w 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "real input: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

# A copy of the test run's prefix (windows unmanaged, crash dialogs off), else a fresh one.
export WINEARCH=${WINEARCH:-win32}
version=$("$wine" --version | head -1 | tr -c 'A-Za-z0-9.\n' '_')
template=""
for candidate in "${ROOT:-}/build/wine/prefix-$WINEARCH-$version" "${WINEPREFIX:-}"; do
    if [ -n "$candidate" ] && [ -f "$candidate/system.reg" ]; then
        template=$candidate
        break
    fi
done
export WINEPREFIX="$work/prefix"
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ -n "$template" ]; then
    mkdir -p "$WINEPREFIX" && cp -a "$template/." "$WINEPREFIX/" || exit 1
else
    "$wine" wineboot >/dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
fi

"$wine" "$consumer" "$layout" --interactive >"$work/out" 2>&1 &
consumer_pid=$!
window=""
for _ in $(seq 300); do
    window=$(xdotool search --name '^kzui example$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$consumer_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || { echo "real input: the example's window never appeared" >&2; cat "$work/out" >&2; exit 1; }

# Wine draws the frame itself (no window manager): the 200x100 client area lies inside the
# borders, under the caption. The button Open is at (20, 10), 60x30.
eval "$(xdotool getwindowgeometry --shell "$window")"
border=$(( (WIDTH - 200) / 2 ))
ox=$(( X + border )) oy=$(( Y + HEIGHT - 100 - border ))
move() { xdotool mousemove $(( ox + $1 )) $(( oy + $2 )); }

# The colour at a client point, as rrggbb, from a screenshot.
pixel() {
    import -window root -depth 8 "rgb:$work/shot.rgb" 2>/dev/null || return 1
    od -An -tx1 -j $(( ((oy + $2) * 1024 + ox + $1) * 3 )) -N3 "$work/shot.rgb" | tr -d ' \n'
}

# poll WHAT SECONDS TEST...: runs the test command until it succeeds or the time is up.
poll() {
    local what=$1 seconds=$2 deadline
    shift 2
    deadline=$(( $(date +%s) + seconds ))
    until "$@"; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "FAIL $what"
            failures=$(( failures + 1 ))
            return 1
        fi
        sleep 0.1
    done
    echo "ok   $what"
}
# The program's output has exactly n lines that say this (its lines end in CR LF).
says() { [ "$(tr -d '\r' <"$work/out" | grep -c "^$1\$")" -eq "$2" ]; }
colour_is() { [ "$(pixel 50 25)" = "$1" ]; }
colour_is_not() { local c; c=$(pixel 50 25) && [ -n "$c" ] && [ "$c" != "$1" ]; }

sleep 0.5
idle=$(pixel 50 25)
move 50 25
poll "the button is hovered" 10 colour_is_not "$idle"
move 500 500
poll "its hover ends when the pointer leaves the window" 10 colour_is "$idle"

move 50 25
xdotool click --repeat 2 --delay 80 1
poll "a double click opens the pop-up" 10 says "pop-up opened" 1
sleep 0.5
poll "and leaves it open" 1 says "pop-up closed" 0

move 150 90
xdotool click 1
poll "a click elsewhere in the window closes it" 10 says "pop-up closed" 1

move 50 25
xdotool click 1
poll "a click opens it again" 10 says "pop-up opened" 2
move 500 500  # no input reaches the example from here on
"$wine" notepad >/dev/null 2>&1 &
other_pid=$!
poll "another program taking over closes it at once" 20 says "pop-up closed" 2

[ $failures -eq 0 ] || { echo "real input: $failures step(s) failed; the program said:" >&2; cat "$work/out" >&2; exit 1; }
