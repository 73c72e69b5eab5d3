"""Peak memory of History.to_xarray and to_pandas on a large history: each
case runs in a fresh interpreter, which reports its resident memory before
the conversion, its peak (ru_maxrss) after it, the result's size and the
time taken. The target: the peak stays under twice the result's size plus
100 MB above what the interpreter held before.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/xarray_memory.py \
        [--snapshots 50000] [--file /tmp/morvane1-bench-50k.mrvh]

The history (the easy square recorded at every step, about 200 MB for
50 000 snapshots) is made once and kept for later runs; a figure, not a
test: nothing here passes or fails."""
import argparse
import json
import os
import subprocess
import sys

CASES = [
    ("to_xarray(slots=[1, 2, 3, 4])", "h.to_xarray(slots=[1, 2, 3, 4])"),
    ("to_xarray()", "h.to_xarray()"),
    ("to_xarray(dtype='float64')", "h.to_xarray(dtype='float64')"),
    ("to_xarray(lazy=True) then .pos.sel(slot=1).mean()", "h.to_xarray(lazy=True)"),
    ("to_pandas()", "h.to_pandas()"),
]

CHILD = """
import json, resource, sys, time
import numpy as np, pandas, xarray
import morvane1

def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096

path, code = sys.argv[1], sys.argv[2]
with morvane1.History(path) as h:
    len(h)
    before = rss()
    t0 = time.perf_counter()
    result = eval(code)
    if code.endswith("lazy=True)"):
        result.pos.sel(slot=1).mean().values
    seconds = time.perf_counter() - t0
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
size = int(result.nbytes) if hasattr(result, "nbytes") else int(result.memory_usage(deep=True).sum())
print(json.dumps({"before": before, "peak": peak, "size": size, "seconds": seconds}))
"""


def make(path, count):
    import morvane1
    s = morvane1.square()
    with morvane1.History(path, mode="w") as h:
        s.step(count - 1, history=h)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--snapshots", type=int, default=50000)
    ap.add_argument("--file", default=None)
    args = ap.parse_args()
    path = args.file or f"/tmp/morvane1-bench-{args.snapshots // 1000}k.mrvh"
    if not os.path.exists(path):
        print(f"making {path} ({args.snapshots} snapshots)", flush=True)
        make(path, args.snapshots)
    mib = 1 << 20
    print(f"{args.snapshots} snapshots, {os.path.getsize(path) / mib:.0f} MiB file")
    print(f"{'case':52} {'result MiB':>10} {'peak-before MiB':>15} {'limit MiB':>9} {'s':>6}")
    for name, code in CASES:
        done = subprocess.run([sys.executable, "-c", CHILD, path, code], capture_output=True, text=True, check=True)
        r = json.loads(done.stdout.splitlines()[-1])
        grew = (r["peak"] - r["before"]) / mib
        limit = 2 * r["size"] / mib + 100
        print(f"{name:52} {r['size'] / mib:10.1f} {grew:15.1f} {limit:9.1f} {r['seconds']:6.1f}")


if __name__ == "__main__":
    main()
