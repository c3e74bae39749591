#!/usr/bin/env bash
# The settings window (docs/examples/settings) under Wine at 96 DPI and at 144 DPI (LogPixels
# in HKCU\Control Panel\Desktop, which Wine 8 reads at a program's start): at 144 its client
# area is 1.5 times its 96-DPI size, its OK button 1.5 times as large, and the button's text
# grown with it and inside the button; a click at the scaled place presses it. Judged from
# screenshots.
#
#   settings_dpi_win32.sh PATH/settings.exe PATH/settings (the layout without .kzd)
set -uo pipefail

program=${1:?usage: settings_dpi_win32.sh PATH/settings.exe LAYOUT}
layout=${2:?usage: settings_dpi_win32.sh PATH/settings.exe LAYOUT}
for tool in Xvfb xdotool import wine wineserver od; do
    command -v "$tool" >/dev/null 2>&1 || { echo "dpi: $tool is missing (./run installs it)" >&2; exit 1; }
done
[ -f "$program" ] || { echo "dpi: no program at $program" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/real_input_lib.sh"

# The colours of docs/examples/settings/settings.kzi.
declare -A colour=([background]=eef1f5 [button]=d0d8e4)

# The last screenshot's pixels, one rrggbb a screen pixel, row by row (1024 to a row).
px=()
load_pixels() { mapfile -t px < <(od -An -tx1 -v -w3 "$work/shot.rgb" | tr -d ' '); }
at() { echo "${px[$(( ($2) * 1024 + ($1) ))]}"; }

# The client area's size: the run of background along a row and a column just inside the
# client origin, where the layout has nothing but background.
client_size() {
    local x=$(( ox + 2 )) y=$(( oy + 2 ))
    cw=0 ch=0
    while [ "${px[$(( y * 1024 + ox + cw ))]}" = "${colour[background]}" ]; do cw=$(( cw + 1 )); done
    while [ "${px[$(( (oy + ch) * 1024 + x ))]}" = "${colour[background]}" ]; do ch=$(( ch + 1 )); done
}

# The OK button: the run of pixels that are not background through a client point inside it,
# across and down; then its text, the pixels inside the button's box that are neither the
# button's colour nor its frame's (the colour at its left edge), as the rows they cover.
measure_button() {
    local cx=$(( ox + $1 )) cy=$(( oy + $2 )) x y frame p
    bl=$cx br=$cx bt=$cy bb=$cy
    while [ "$(at $(( bl - 1 )) "$cy")" != "${colour[background]}" ]; do bl=$(( bl - 1 )); done
    while [ "$(at "$br" "$cy")" != "${colour[background]}" ]; do br=$(( br + 1 )); done
    while [ "$(at "$cx" $(( bt - 1 )))" != "${colour[background]}" ]; do bt=$(( bt - 1 )); done
    while [ "$(at "$cx" "$bb")" != "${colour[background]}" ]; do bb=$(( bb + 1 )); done
    frame=$(at "$bl" "$cy")
    tt=-1 tb=-1 tl=-1 tr=-1
    for (( y = bt; y < bb; y++ )); do
        for (( x = bl; x < br; x++ )); do
            p=${px[$(( y * 1024 + x ))]}
            if [ "$p" != "${colour[button]}" ] && [ "$p" != "$frame" ]; then
                [ $tt -lt 0 ] && tt=$y
                tb=$(( y + 1 ))
                { [ $tl -lt 0 ] || [ $x -lt $tl ]; } && tl=$x
                [ $(( x + 1 )) -gt $tr ] && tr=$(( x + 1 ))
            fi
        done
    done
}

# check WHAT CONDITION: a line of the report, a failure counted when the condition is false.
check() {
    if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; failures=$(( failures + 1 )); fi
}

# Within a pixel of 1.5 times: |2 * got - 3 * base| <= 2.
near15() { local d=$(( 2 * $1 - 3 * $2 )); [ ${d#-} -le 2 ]; }

run_settings() {
    wine "$program" "$(winepath -w "$layout" 2>/dev/null)" >"$work/settings.out" 2>&1 &
    prog_pid=$!
}

# ---- at 96 DPI ----
run_settings
await_window '^Settings$' 400 300 || { echo "dpi: the window never appeared at 96 DPI" >&2; cat "$work/settings.out" >&2; exit 1; }
expect "loaded at 96 DPI" 30 "395 250 background" "220 264 button" || exit 1
load_pixels
client_size
w96=$cw h96=$ch
measure_button 256 274
bw96=$(( br - bl )) bh96=$(( bb - bt )) th96=$(( tb - tt ))
echo "     96 DPI: client ${w96}x${h96}, OK ${bw96}x${bh96}, its text ${th96} pixels tall"
check "the client area at 96 DPI is the layout's 400x300" '[ "$w96" = 400 ] && [ "$h96" = 300 ]'
kill "$prog_pid" 2>/dev/null
wait "$prog_pid" 2>/dev/null
prog_pid=""

# ---- at 144 DPI: a new wineserver reads the setting for the programs it starts ----
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
run_settings
await_window '^Settings$' 600 450 || { echo "dpi: the window never appeared at 144 DPI" >&2; cat "$work/settings.out" >&2; exit 1; }
expect "loaded at 144 DPI" 30 "592 375 background" "330 396 button" || exit 1
load_pixels
client_size
measure_button 384 411
bw=$(( br - bl )) bh=$(( bb - bt )) th=$(( tb - tt ))
echo "     144 DPI: client ${cw}x${ch}, OK ${bw}x${bh}, its text ${th} pixels tall"
check "the client area is 1.5 times its 96-DPI size" 'near15 "$cw" "$w96" && near15 "$ch" "$h96"'
check "the OK button is 1.5 times as large" 'near15 "$bw" "$bw96" && near15 "$bh" "$bh96"'
# The font is 1.5 times the size; what its letters cover moves with the glyphs' hinting at
# each size (seen under Wine: 9 pixels at 96 DPI, 15 at 144), hence a looser bound than the
# headless platform's pixel tests keep.
check "its text grows with it (1.3 to 1.8 times as tall)" \
    '[ $(( 10 * th )) -ge $(( 13 * th96 )) ] && [ $(( 10 * th )) -le $(( 18 * th96 )) ]'
check "its text fits inside the button" \
    '[ $tl -gt $bl ] && [ $tr -lt $br ] && [ $tt -gt $bt ] && [ $tb -lt $bb ]'
mkdir -p dpi-screenshots
import -window root "dpi-screenshots/settings-144dpi.png" 2>/dev/null

# The pointer is in the same pixels as the drawing: OK at its scaled place presses it.
click 384 411
await_exit 10
check "OK at its place at 144 DPI ended the program" \
    '[ "$code" = 0 ] && grep -q "^ok: " "$work/settings.out"'

echo "dpi: $failures failures, $(( ($(date +%s%N) - started) / 1000000 )) ms"
[ $failures -eq 0 ]
