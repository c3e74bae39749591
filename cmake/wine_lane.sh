#!/usr/bin/env bash
# Runs a Windows program under Wine: the build's emulator (CMAKE_CROSSCOMPILING_EMULATOR).
#
# With KZ_WINE_LANES naming a folder of prefixes lane-0, lane-1, ... (./run test win32 and
# win64 make them, each with a virtual X server, named in lane-N.display, and a wineserver of
# its own already running), the program runs in the first lane no other program holds, and
# holds it until it ends: no two programs ever share a wineserver or a display, so that a
# window one of them activates never deactivates another's. Without it, in the caller's
# prefix and display.
#
# KZ_WINE_LOADER names the Wine loader to start programs with, wine unless set. ./run's win64
# runs set the 64-bit loader itself: plain wine is the 32-bit loader wherever the 32-bit Wine
# is installed too, and it starts a 64-bit program only by handing it over to the 64-bit
# loader (through start.exe), a step that now and then fails to start the program at all
# ("ShellExecuteEx failed: Internal error"). Started by the 64-bit loader, a 64-bit program
# runs in the process Wine starts for it, with no hand-over.
wine=${KZ_WINE_LOADER:-wine}
if [ -z "${KZ_WINE_LANES:-}" ]; then
    exec "$wine" "$@"
fi
while :; do
    for lane in "$KZ_WINE_LANES"/lane-*; do
        [ -d "$lane" ] && [ -s "$lane.display" ] || continue
        exec {lock}>"$lane.lock"
        if flock -n "$lock"; then
            # The lock stays with this script: the Wine processes do not inherit it, so none
            # that lingers can keep the lane taken.
            WINEPREFIX="$lane" DISPLAY=":$(head -1 "$lane.display")" "$wine" "$@" {lock}>&-
            rc=$?
            # A status above 128 is the Wine loader itself killed by a signal (seen: a
            # segmentation fault as a program that had passed was ending). A Windows program's
            # own failure never ends that way (its exceptions end it with their code), so the
            # program runs once more; any other status, a test's failure among them, stands.
            if [ "$rc" -gt 128 ]; then
                echo "wine_lane: the Wine loader died by signal $((rc - 128)); running the program again" >&2
                WINEPREFIX="$lane" DISPLAY=":$(head -1 "$lane.display")" "$wine" "$@" {lock}>&-
                rc=$?
            fi
            [ "$rc" -eq 0 ] || echo "wine_lane: $1 ended with status $rc in ${lane##*/}" >&2
            exit $rc
        fi
        exec {lock}>&-
    done
    sleep 0.05
done
