#!/usr/bin/env bash
# The screen reader's seat under Wine: the form example (docs/examples/form) runs on an X
# server of its own; a second program reads it through MSAA from outside its process
# (screen_reader_win32.cpp) while real keys tab back and forth to its check box and clear it.
#
#   screen_reader_win32.sh PATH/form.exe PATH/form (the layout without .kzd) PATH/screen_reader.exe
set -uo pipefail

program=${1:?usage: screen_reader_win32.sh PATH/form.exe LAYOUT PATH/screen_reader.exe}
layout=${2:?usage: screen_reader_win32.sh PATH/form.exe LAYOUT PATH/screen_reader.exe}
reader=${3:?usage: screen_reader_win32.sh PATH/form.exe LAYOUT PATH/screen_reader.exe}
for tool in Xvfb xdotool import "${KZ_WINE_LOADER:-wine}" wineserver od; do
    command -v "$tool" >/dev/null 2>&1 || { echo "screen reader: $tool is missing (./run installs it)" >&2; exit 1; }
done
[ -f "$program" ] && [ -f "$reader" ] || { echo "screen reader: no program at $program or $reader" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/real_input_lib.sh"

declare -A colour=()

"$wine" "$program" "$(winepath -w "$layout" 2>/dev/null)" >"$work/form.out" 2>&1 &
prog_pid=$!
await_window '^Form$' 320 150 || { echo "FAIL the form never appeared"; cat "$work/form.out"; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.3

"$wine" "$reader" Form >"$work/reader.out" 2>&1 &
reader_pid=$!
# The keys come once the reader has read the tree and listens.
for _ in $(seq 300); do
    grep -q '^ready' "$work/reader.out" 2>/dev/null && break
    kill -0 "$reader_pid" 2>/dev/null || break
    sleep 0.1
done
if grep -q '^ready' "$work/reader.out"; then
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null
    sleep 0.2
    xdotool key --delay 150 shift+Tab Tab space
fi
for _ in $(seq 300); do
    kill -0 "$reader_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$reader_pid" 2>/dev/null && kill "$reader_pid" 2>/dev/null
wait "$reader_pid" 2>/dev/null
reader_code=$?
tr -d '\r' <"$work/reader.out"
failures=$(grep -c '^FAIL' "$work/reader.out")
[ "$reader_code" = "0" ] || failures=$(( failures + 1 ))

await_exit 10
printed=$(tr -d '\r' <"$work/form.out")
# The reader ticked the box, the user cleared it, the reader pressed OK.
if [ "$code" = "0" ] && [ "$printed" = "$(printf 'name=\nnews=0')" ]; then
    echo "ok   the form saw OK pressed with the box cleared"
else
    echo "FAIL the form: exit code ${code:-still running}, printed:"
    printf '%s\n' "$printed"
    failures=$(( failures + 1 ))
fi

echo "screen reader: $failures failures, $(( ($(date +%s%N) - started) / 1000000 )) ms"
[ $failures -eq 0 ]
