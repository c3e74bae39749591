#!/usr/bin/env bash
# The Windows sample host as a real program under Wine, driven by real pointer and key input
# and judged from screenshots: load, ticking the check box, hover, press, a pop-up opened and
# painted, closed by its button, by Alt+F4 and by a click outside it, a resize by dragging the
# window's corner that refits the layout, and the program's exit code after Alt+F4.
#
#   real_input_win32.sh PATH/kzui_demo.exe
#
# It runs on an X server of its own (Xvfb) with a Wine prefix of its own, and so with a
# wineserver of its own: nothing it does reaches the programs of the test run beside it, and
# nothing they do reaches it. Every wait is a bounded poll. It stops only what it started: the
# X server and the program by their pids, the wineserver of its own prefix.
#
# The prefix is of the architecture WINEARCH names (win32 unless set; ./run test win64 sets
# win64) and programs start with KZ_WINE_LOADER (wine unless set), as in the test run around it.
#
# Screenshots come from `import -window root`, which reads the screen as shown; the pixels
# compared are the colours of the layout's look file (examples/layouts/demo.kzi).
set -uo pipefail

demo=${1:?usage: real_input_win32.sh PATH/kzui_demo.exe}
wine=${KZ_WINE_LOADER:-wine}
for tool in Xvfb xdotool import "$wine" wineserver od; do
    command -v "$tool" >/dev/null 2>&1 || { echo "real input: $tool is missing (./run installs it)" >&2; exit 1; }
done
[ -f "$demo" ] || { echo "real input: no program at $demo" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kzui-real-input.XXXXXX")
xvfb_pid=""
demo_pid=""
failures=0
started=$(date +%s%N)

cleanup() {
    if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then kill "$demo_pid" 2>/dev/null; fi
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

# ---- an X server and a Wine prefix of its own --------------------------------------------

# Xvfb picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "real input: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

# A copy of a prefix as the test run keeps it (its windows unmanaged, crash dialogs off), or
# of the run's own prefix, or else a fresh one set up the same way.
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
    mkdir -p "$WINEPREFIX" && cp -a "$template/." "$WINEPREFIX/" || { echo "real input: cannot copy $template" >&2; exit 1; }
else
    "$wine" wineboot >/dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
fi

# ---- pixels ------------------------------------------------------------------------------

declare -A colour=(
    [background]=f4f5f7 [panel]=d6e0ee [button]=c8d0dc [button-hover]=9cc0f0
    [button-pressed]=5080d0 [check-box]=ffffff [check-mark]=2060c0 [list]=ffffff
)
ox=0 oy=0  # the screen point of the main window's client origin

shot() { import -window root -depth 8 "rgb:$work/shot.rgb" 2>/dev/null; }

# The colour at a client point of the main window in the last screenshot, as rrggbb.
pixel() {
    local x=$(( ox + $1 )) y=$(( oy + $2 ))
    od -An -tx1 -j $(( (y * 1024 + x) * 3 )) -N3 "$work/shot.rgb" 2>/dev/null | tr -d ' \n'
}

# expect WHAT SECONDS "X Y ROLE"...: polls screenshots until every client point shows its
# role's colour; on time-out reports what it saw and keeps the screenshot.
expect() {
    local what=$1 seconds=$2 deadline seen check ok x y role got
    shift 2
    local checks=("$@")
    deadline=$(( $(date +%s%N) + seconds * 1000000000 ))
    while :; do
        ok=1
        seen=""
        if shot; then
            for check in "${checks[@]}"; do
                read -r x y role <<<"$check"
                got=$(pixel "$x" "$y")
                seen+=" ($x,$y) $role=#${colour[$role]} saw #$got;"
                [ "$got" = "${colour[$role]}" ] || ok=0
            done
        else
            ok=0
            seen=" no screenshot"
        fi
        [ $ok -eq 1 ] && { echo "ok   $what"; return 0; }
        [ "$(date +%s%N)" -lt "$deadline" ] || break
        sleep 0.05
    done
    echo "FAIL $what:$seen"
    mkdir -p real-input-failures
    import -window root "real-input-failures/$(echo "$what" | tr -c 'A-Za-z0-9\n' '-').png" 2>/dev/null
    failures=$(( failures + 1 ))
    return 1
}

# Real pointer input at client points of the main window.
move() { xdotool mousemove $(( ox + $1 )) $(( oy + $2 )); }
click() { move "$1" "$2" && xdotool click 1; }

# ---- the session -------------------------------------------------------------------------

"$wine" "$demo" >"$work/demo.out" 2>&1 &
demo_pid=$!

window=""
for _ in $(seq 300); do
    window=$(xdotool search --name '^kzui sample host$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || { echo "real input: the sample host's window never appeared" >&2; cat "$work/demo.out" >&2; exit 1; }

# The frame is Wine's own (no window manager): the client area, 640x480 at first, lies inside
# the window's borders, under its caption.
read -r width height < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | tr '\n' ' ')
read -r left top < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^X=//p; s/^Y=//p' | tr '\n' ' ')
border=$(( (width - 640) / 2 ))
ox=$(( left + border ))
oy=$(( top + height - 480 - border ))

# Points in the design's client coordinates (640x480): the pop-up opens at the centre of
# More..., (220, 108), 220x110, its Close button at (60, 60, 100x32) within it.
open_popup=("223 111 panel" "283 171 button" "430 210 panel")
closed_popup=("430 210 list" "300 200 background")

expect "loaded" 30 "10 10 panel" "23 93 button" "163 93 button" "30 164 check-box" "590 235 list"

click 30 164
expect "check box ticked" 10 "30 164 check-mark"

move 80 108
expect "hover" 10 "23 93 button-hover" "163 93 button"
xdotool mousedown 1
expect "pressed" 10 "23 93 button-pressed"
xdotool mouseup 1
expect "released" 10 "23 93 button-hover"

click 220 108
expect "pop-up opened and painted" 10 "${open_popup[@]}"
click 330 184
expect "pop-up closed by its button" 10 "${closed_popup[@]}"

click 220 108
expect "pop-up opened again" 10 "${open_popup[@]}"
xdotool key alt+F4
expect "pop-up closed by Alt+F4" 10 "${closed_popup[@]}"
move 80 108
expect "the main window takes input after Alt+F4" 10 "23 93 button-hover"

click 220 108
expect "pop-up opened a third time" 10 "${open_popup[@]}"
click 30 164  # on the check box, outside the pop-up
expect "pop-up closed by a click outside it" 10 "${closed_popup[@]}"
move 80 108
expect "the click outside reached nothing under it" 10 "23 93 button-hover" "30 164 check-mark"

# Dragging the bottom-right corner by (160, 120): 800x600, the layout at 1.25 times its size.
# The pointer leaves the buttons first: leaving the client area for the frame tells no element.
move 600 400
expect "hover left" 10 "23 93 button"
read -r width height < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | tr '\n' ' ')
cx=$(( left + width - 2 )) cy=$(( top + height - 2 ))
xdotool mousemove "$cx" "$cy"
xdotool mousedown 1
for step in 1 2 3 4; do
    xdotool mousemove $(( cx + 40 * step )) $(( cy + 30 * step ))
    sleep 0.05
done
xdotool mouseup 1
expect "resized, the layout refitted" 10 "790 10 panel" "28 115 button" "23 93 background" "745 115 list"

xdotool key alt+F4
code=""
for _ in $(seq 100); do
    if ! kill -0 "$demo_pid" 2>/dev/null; then
        wait "$demo_pid"
        code=$?
        demo_pid=""
        break
    fi
    sleep 0.1
done
if [ "$code" = "0" ]; then
    echo "ok   the program ended with exit code 0 after Alt+F4"
else
    echo "FAIL the program's exit code after Alt+F4: ${code:-still running}"
    cat "$work/demo.out"
    failures=$(( failures + 1 ))
fi

echo "real input: $failures failures, $(( ($(date +%s%N) - started) / 1000000 )) ms"
[ $failures -eq 0 ]
