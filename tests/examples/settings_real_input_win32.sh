#!/usr/bin/env bash
# The widget library's settings window (docs/examples/settings) as a real program under Wine,
# driven by real pointer input and judged from screenshots and from what it prints: a row of
# the list chosen, a check box cleared, the slider stepped, an item of the drop-down chosen
# from its pop-up list, a second list closed by a press elsewhere, hover ended when the
# pointer leaves the window, and OK printing every choice and ending the program.
#
#   settings_real_input_win32.sh PATH/settings.exe PATH/settings (the layout without .kzd)
set -uo pipefail

program=${1:?usage: settings_real_input_win32.sh PATH/settings.exe LAYOUT}
layout=${2:?usage: settings_real_input_win32.sh PATH/settings.exe LAYOUT}
for tool in Xvfb xdotool import "${KZ_WINE_LOADER:-wine}" wineserver od; do
    command -v "$tool" >/dev/null 2>&1 || { echo "real input: $tool is missing (./run installs it)" >&2; exit 1; }
done
[ -f "$program" ] || { echo "real input: no program at $program" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/real_input_lib.sh"

# The colours of docs/examples/settings/settings.kzi and the library's built-in looks.
declare -A colour=(
    [background]=eef1f5 [button]=d0d8e4 [button-hover]=a8c8f0 [row-selected]=3070d0
    [list]=ffffff [check-box-hover]=e8f0fc [check-mark]=2060c0
)

"$wine" "$program" "$(winepath -w "$layout" 2>/dev/null)" >"$work/settings.out" 2>&1 &
prog_pid=$!
await_window '^Settings$' 400 300 || { echo "real input: the settings window never appeared" >&2; cat "$work/settings.out" >&2; exit 1; }

# Client points of the layout (400x300 at scale 1): the list at (12,40) 180x160 with rows of
# 20; the check boxes' squares at (210,79) and (210,107); the slider (208,158) 180x22; the
# drop-down (288,40) 100x22, its list below it with rows of 22; OK at (216,260) 80x28.
expect "loaded" 30 "395 250 background" "220 264 button" "180 45 row-selected" "180 70 list" \
    "218 87 check-mark"

click 60 90
expect "the third row chosen" 10 "180 90 row-selected" "180 45 list"

click 218 87
expect "the sounds check box cleared" 10 "218 87 check-box-hover"

click 380 169  # on the track right of the thumb: one step of 10

click 338 51
# Below the box: Light (chosen) and Dark, on the list's colour.
expect "the drop-down's list opened" 10 "380 73 row-selected" "380 95 list"
click 338 95
expect "Dark chosen, the list closed" 10 "380 95 background"

click 338 51
expect "the list opened again" 10 "380 95 row-selected"
click 100 250  # elsewhere
expect "closed by a press elsewhere" 10 "380 95 background"

move 250 270
expect "OK hovered" 10 "220 264 button-hover"
xdotool mousemove 1000 700  # off the window altogether
expect "hover ended with the pointer outside" 10 "220 264 button"

click 250 270
await_exit 10
if [ "$code" = "0" ] && grep -q "^ok: font=Monospace theme=Dark sounds=0 autostart=0 volume=50" "$work/settings.out"; then
    echo "ok   OK printed every choice and ended the program"
else
    echo "FAIL OK: exit code ${code:-still running}, printed:"
    cat "$work/settings.out"
    failures=$(( failures + 1 ))
fi

echo "real input: $failures failures, $(( ($(date +%s%N) - started) / 1000000 )) ms"
[ $failures -eq 0 ]
