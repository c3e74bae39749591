#!/usr/bin/env bash
# The keyboard's form (docs/examples/form) as a real program under Wine, driven by real keys:
# text typed with characters beyond ASCII into the name field focused at start, copied and
# pasted back through the system's clipboard, Tab to the check box, Space to tick it, Enter for
# the default button; then a second run left with Escape, and a third with Tab to Cancel and
# Space. Judged from what the program prints and how it ends.
#
#   form_real_input_win32.sh PATH/form.exe PATH/form (the layout without .kzd)
set -uo pipefail

program=${1:?usage: form_real_input_win32.sh PATH/form.exe LAYOUT}
layout=${2:?usage: form_real_input_win32.sh PATH/form.exe LAYOUT}
for tool in Xvfb xdotool import "${KZ_WINE_LOADER:-wine}" wineserver od; do
    command -v "$tool" >/dev/null 2>&1 || { echo "real input: $tool is missing (./run installs it)" >&2; exit 1; }
done
[ -f "$program" ] || { echo "real input: no program at $program" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/real_input_lib.sh"

declare -A colour=()

# run NAME: starts the form and waits for its window (the keyboard goes to it).
run() {
    "$wine" "$program" "$(winepath -w "$layout" 2>/dev/null)" >"$work/$1.out" 2>&1 &
    prog_pid=$!
    if ! await_window '^Form$' 320 150; then
        echo "FAIL $1: the form never appeared"
        cat "$work/$1.out"
        failures=$(( failures + 1 ))
        return 1
    fi
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null
    sleep 0.3
}

# judge NAME CODE EXPECTED: the program ended with CODE and printed EXPECTED (lines; the
# carriage returns of the console's text mode left out).
judge() {
    await_exit 10
    local printed
    printed=$(tr -d '\r' <"$work/$1.out")
    if [ "$code" = "$2" ] && [ "$printed" = "$3" ]; then
        echo "ok   $1"
    else
        echo "FAIL $1: exit code ${code:-still running} (wanted $2), printed:"
        printf '%s\n' "$printed"
        echo "wanted:"
        printf '%s\n' "$3"
        [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null
        prog_pid=""
        failures=$(( failures + 1 ))
    fi
}

if run typed; then
    # Lower-case letters beyond ASCII: xdotool gives Wine the keysym of an upper-case one
    # without its Shift.
    xdotool type --delay 60 "Zoë ž"
    xdotool key --delay 80 ctrl+a ctrl+c End ctrl+v
    xdotool type --delay 60 "ñ!"
    xdotool key --delay 80 Tab space Return
    judge typed 0 "$(printf 'name=Zoë žZoë žñ!\nnews=1')"
fi

if run escaped; then
    xdotool type --delay 60 "abc"
    xdotool key Escape
    judge escaped 1 ""
fi

if run cancelled; then
    xdotool key --delay 80 Tab Tab Tab space
    judge cancelled 1 ""
fi

echo "real input: $failures failures, $(( ($(date +%s%N) - started) / 1000000 )) ms"
[ $failures -eq 0 ]
