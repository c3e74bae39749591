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

. "$(dirname "${BASH_SOURCE[0]}")/real_input_lib.sh"

# ---- pixels ------------------------------------------------------------------------------

declare -A colour=(
    [background]=f4f5f7 [panel]=d6e0ee [button]=c8d0dc [button-hover]=9cc0f0
    [button-pressed]=5080d0 [check-box]=ffffff [check-mark]=2060c0 [list]=ffffff
)

# ---- the session -------------------------------------------------------------------------

"$wine" "$demo" >"$work/demo.out" 2>&1 &
prog_pid=$!

# The client area, 640x480 at first.
await_window '^kzui sample host$' 640 480 || { echo "real input: the sample host's window never appeared" >&2; cat "$work/demo.out" >&2; exit 1; }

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
await_exit 10
if [ "$code" = "0" ]; then
    echo "ok   the program ended with exit code 0 after Alt+F4"
else
    echo "FAIL the program's exit code after Alt+F4: ${code:-still running}"
    cat "$work/demo.out"
    failures=$(( failures + 1 ))
fi

echo "real input: $failures failures, $(( ($(date +%s%N) - started) / 1000000 )) ms"
[ $failures -eq 0 ]
