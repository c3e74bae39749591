# What the real-input tests share: an X server and a Wine prefix of their own, screenshots
# and the pixels of the window under test, bounded polls, real pointer input, and a cleanup
# that stops only what was started (the X server and the program by their pids, the
# wineserver of the test's own prefix). Sourced by a test script, which then sets the colour
# table (role -> rrggbb), ox/oy (the screen point of the window's client origin) and prog_pid.
work=$(mktemp -d "${TMPDIR:-/tmp}/kzui-real-input.XXXXXX")
xvfb_pid=""
prog_pid=""
failures=0
started=$(date +%s%N)

cleanup() {
    if [ -n "$prog_pid" ] && kill -0 "$prog_pid" 2>/dev/null; then kill "$prog_pid" 2>/dev/null; fi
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
# of the run's own prefix, or else a fresh one set up the same way. The prefix is of the
# architecture WINEARCH names (win32 unless set; ./run test win64 sets win64), and programs
# start with $wine (KZ_WINE_LOADER, wine unless set), as in the test run around it.
wine=${KZ_WINE_LOADER:-wine}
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
# The prefix's wineserver and desktop started before the program, as the test run starts them
# for its lanes: a program whose first top-level window has to wait for the desktop to come up
# (seen under load) finds its window could not be created. A keeper (cmd reading a FIFO that
# nothing writes to) holds the wineserver and the desktop until the cleanup's wineserver -k,
# and the desktop starts with none of the caller's pipes.
mkfifo "$work/desktop-keeper" || { echo "real input: cannot make a FIFO in $work" >&2; exit 1; }
"$wine" cmd.exe 0<>"$work/desktop-keeper" >/dev/null 2>&1 &
if ! "$wine" rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>"$work/desktop.log"; then
    echo "real input: Wine did not start the desktop" >&2
    cat "$work/desktop.log" >&2
    exit 1
fi

# ---- pixels ------------------------------------------------------------------------------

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


# await_window TITLE CLIENT_WIDTH CLIENT_HEIGHT: waits for the program's window of that title
# (a regular expression) and sets window, left, top, width, height and the client origin
# ox, oy. The frame is Wine's own (no window manager): the client area lies inside the
# window's borders, under its caption. False when the program ends or the window never comes.
await_window() {
    local title=$1 cw=$2 ch=$3 border
    window=""
    for _ in $(seq 300); do
        window=$(xdotool search --name "$title" 2>/dev/null | head -1)
        [ -n "$window" ] && break
        kill -0 "$prog_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$window" ] || return 1
    read -r width height < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | tr '\n' ' ')
    read -r left top < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^X=//p; s/^Y=//p' | tr '\n' ' ')
    border=$(( (width - cw) / 2 ))
    ox=$(( left + border ))
    oy=$(( top + height - ch - border ))
}

# await_exit SECONDS: waits for the program to end and sets code to its exit code ("" when it
# is still running).
await_exit() {
    code=""
    for _ in $(seq $(( $1 * 10 ))); do
        if ! kill -0 "$prog_pid" 2>/dev/null; then
            wait "$prog_pid"
            code=$?
            prog_pid=""
            break
        fi
        sleep 0.1
    done
}
