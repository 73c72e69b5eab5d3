"""Times the History lookups of the Python module on a large history:
opening (which counts the snapshots), len, first(), last(),
at_or_before(k), h[k], `k in h`, steps() (the first call reads the step
list, later ones use it until the file changes), a view's values, and len
while recording. Prints the median and the slowest of the repetitions.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/history_lookups.py \
        [--snapshots 100000] [--file /tmp/morvane1-bench-100k.mrvh] [--repeat 50]

The history is made once (about a minute and 400 MB for 100 000 snapshots)
and kept for later runs; a figure, not a test: nothing here passes or fails."""
import argparse
import os
import statistics
import sys
import time

import numpy as np

import morvane1


def make(path, count):
    s = morvane1.square()
    s.step(3)
    pos = s.pos.copy()
    with morvane1.History(path, mode="w") as h:
        for k in range(count):
            pos[0, 0] = np.longdouble(k)  # a record of its own per snapshot
            s.pos = pos
            s.step_counter = k
            h.append(s)


def timed(fn, repeat):
    times = []
    for _ in range(repeat):
        t0 = time.perf_counter_ns()
        fn()
        times.append(time.perf_counter_ns() - t0)
    return statistics.median(times) / 1e6, max(times) / 1e6


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--snapshots", type=int, default=100_000)
    ap.add_argument("--file", default=None)
    ap.add_argument("--repeat", type=int, default=50)
    a = ap.parse_args()
    path = a.file or f"/tmp/morvane1-bench-{a.snapshots}.mrvh"
    if not os.path.exists(path):
        t0 = time.perf_counter()
        make(path, a.snapshots)
        print(f"made {path}: {a.snapshots} snapshots, {os.path.getsize(path) / 1e6:.0f} MB, "
              f"{time.perf_counter() - t0:.1f} s")
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")), "?")
    print(f"{cpu}; Python {sys.version.split()[0]}; {path}")
    t0 = time.perf_counter()
    h = morvane1.History(path)
    print(f"{'open':<28} {1e3 * (time.perf_counter() - t0):9.3f} ms (once)")
    t0 = time.perf_counter()
    n = len(h)
    print(f"{'len, first call':<28} {1e3 * (time.perf_counter() - t0):9.3f} ms (once; the count of the opening)")
    t0 = time.perf_counter()
    h.steps()
    print(f"{'steps(), first call':<28} {1e3 * (time.perf_counter() - t0):9.3f} ms (once; reads the step list)")
    mid = n // 2
    rows = [("len", lambda: len(h)),
            ("first()", h.first),
            ("last()", h.last),
            ("at_or_before(mid)", lambda: h.at_or_before(mid)),
            ("h[mid]", lambda: h[mid]),
            ("mid in h", lambda: mid in h),
            ("steps()", h.steps),
            ("h[mid:mid+100] values", lambda: list(h[mid:mid + 100].values()))]
    print(f"{'call':<28} {'median ms':>9} {'max ms':>9}   ({a.repeat} calls, {n} snapshots)")
    for name, fn in rows:
        med, worst = timed(fn, a.repeat)
        print(f"{name:<28} {med:9.3f} {worst:9.3f}")
    h.close()
    # A recording History: a write (here the last snapshot recorded again,
    # which leaves the file's content as it was) makes the next len read the
    # step list again.
    with morvane1.History(path, mode="w") as w:
        last = w.last()
        t0 = time.perf_counter()
        w.append(last.state, **last.switches)
        k = len(w)
        print(f"{'append, then len':<28} {1e3 * (time.perf_counter() - t0):9.3f} ms (once; {k} snapshots)")
        med, worst = timed(lambda: len(w), a.repeat)
        print(f"{'len while recording':<28} {med:9.3f} {worst:9.3f}")

if __name__ == "__main__":
    main()
