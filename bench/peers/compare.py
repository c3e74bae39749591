#!/usr/bin/env python3
"""widgets_bench's frames beside its GTK 4 and Qt 6 peers on this machine.

Usage: compare.py BENCH_BUILD_DIR [--reps N]

Runs widgets_bench (the best of N repetitions of each case), then peers/qt_labels on Qt's
offscreen platform and peers/gtk_labels on the display in DISPLAY, or under xvfb-run when there
is none, each the best of its own repetitions; prints each frame's milliseconds and the peers'
times over the widget library's. A peer that was not built or cannot run is reported and left
out; the exit status is non-zero only when widgets_bench itself fails.
"""
import json
import os
import shutil
import subprocess
import sys

SIZES = [1000, 10000, 100000]


def widgets_bench(build, reps):
    exe = os.path.join(build, "bench", "widgets_bench")
    out = subprocess.run(
        [exe, f"--benchmark_repetitions={reps}", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    best = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        name, n = b["run_name"].split("/")[:2]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        ms = b["real_time"] * scale
        key = ("first" if name == "FirstFrame" else "second", int(n))
        best[key] = min(best.get(key, ms), ms)
    return best


def peer(build, name, argv_prefix, env):
    exe = os.path.join(build, "bench", "peers", name)
    if not os.path.exists(exe):
        print(f"{name}: not built (its package was not found when the tree was configured)")
        return {}
    try:
        res = subprocess.run(argv_prefix + [exe] + [str(n) for n in SIZES],
                             capture_output=True, env=env, timeout=1800)
        out, err, rc = res.stdout, res.stderr, res.returncode
    except subprocess.TimeoutExpired as e:
        out, err, rc = e.stdout or b"", b"timed out after 30 minutes", None
    best = {}
    for line in out.decode(errors="replace").splitlines():
        parts = line.split()
        if len(parts) == 4:
            best[("first", int(parts[1]))] = float(parts[2])
            best[("second", int(parts[1]))] = float(parts[3])
    if rc != 0:
        last = err.decode(errors="replace").strip().splitlines()[-1:]
        print(f"{name}: stopped ({rc}) after {len(best) // 2} sizes: {' '.join(last)}")
    return best


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    reps = int(sys.argv[sys.argv.index("--reps") + 1]) if "--reps" in sys.argv else 5
    kz = widgets_bench(build, reps)

    qt_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    qt = peer(build, "qt_labels", [], qt_env)
    gtk_env = dict(os.environ, GSK_RENDERER=os.environ.get("GSK_RENDERER", "cairo"))
    prefix = []
    if not os.environ.get("DISPLAY"):
        if shutil.which("xvfb-run"):
            prefix = ["xvfb-run", "-a"]
        else:
            print("gtk_labels: no DISPLAY and no xvfb-run")
    gtk = peer(build, "gtk_labels", prefix, gtk_env) if prefix or os.environ.get("DISPLAY") else {}

    def cell(d, key):
        return f"{d[key]:10.4f}" if key in d else f"{'-':>10}"

    def ratio(d, key):
        return f"{d[key] / kz[key]:7.1f}x" if key in d and key in kz else f"{'-':>8}"

    print()
    print(f"{'frame':<7}{'labels':>8}{'kzwidgets':>11}{'Qt 6':>10}{'GTK 4':>10}"
          f"{'Qt/kzw':>9}{'GTK/kzw':>9}   (ms, best of runs)")
    for frame in ("first", "second"):
        for n in SIZES:
            k = (frame, n)
            print(f"{frame:<7}{n:>8}{cell(kz, k)}{cell(qt, k)}{cell(gtk, k)}"
                  f"{ratio(qt, k)}{ratio(gtk, k)}")
    seconds = [kz[("second", n)] for n in SIZES if ("second", n) in kz]
    if seconds:
        print(f"\nsecond frame, largest over smallest: {max(seconds) / min(seconds):.2f}x "
              f"(goal: within 1.5x); at 10,000: {kz.get(('second', 10000), float('nan')):.4f} ms "
              f"(goal: at most 0.3 ms)")
    print("first frame, goal: at least 8x faster than GTK 4's and 4x faster than Qt 6's")


if __name__ == "__main__":
    main()
