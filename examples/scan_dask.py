"""A parameter scan over (B2, dt) on a dask.distributed cluster.

Each grid point runs the easy square, moved to the PES1 slots 21 to 24 (where
B2 acts), for a number of steps, and reports the final step, the fault and
its step if the run faulted, the kinetic measure and the largest distance
between two taons. The table is written as CSV (numbers in the programs'
15-digit text) and the largest distance as a heat map (PNG).

    PYTHONPATH=build/python /usr/bin/python3 examples/scan_dask.py \\
        --b2 0.2 0.3 0.4 --dt 0.001 0.002 --steps 2000 --csv scan.csv --png scan.png

By default the scan starts a LocalCluster of --workers processes on this
machine. For a real cluster, start a scheduler and workers there (every
worker needs the morvane1 package importable, e.g. installed with the
project's install or pip) and pass the scheduler's address:

    dask scheduler                                  # on the scheduler host
    dask worker tcp://scheduler-host:8786           # on every worker host
    python3 examples/scan_dask.py --scheduler tcp://scheduler-host:8786 ...

Every value is computed in 80-bit extended precision by morvane1; a grid
point gives the same bits wherever it runs (--check-serial runs the grid
again in this process and compares the final records byte for byte). Each
task steps with one thread: the cluster's processes are the parallelism.
"""
import argparse
import hashlib
import sys
import time

import numpy as np

import morvane1

COLUMNS = ["B2", "dt", "final_step", "fault", "fault_step", "kinetic_measure", "max_pair_distance", "record_sha256"]


def start_state(b2, dt):
    """The easy square with its taons in slots 21 to 24, B2 and dt given as texts."""
    s = morvane1.square(dt)
    pos, vel, present = s.pos.copy(), s.vel.copy(), s.present.copy()
    pos[20:24], vel[20:24], present[20:24] = pos[0:4], vel[0:4], present[0:4]
    present[0:4] = False
    s.pos, s.vel, s.present = pos, vel, present
    s.B2 = b2
    return s


def run_point(b2, dt, steps):
    """One grid point: a row of the table (the reals as numpy longdouble)."""
    s = start_state(b2, dt)
    fault, fault_step = "", None
    try:
        s.step(steps, threads=1)
    except morvane1.FloatFault as e:
        fault, fault_step = e.args[0], e.step
    return {
        "B2": b2, "dt": dt, "final_step": s.step_counter, "fault": fault, "fault_step": fault_step,
        "kinetic_measure": s.kinetic_measure(), "max_pair_distance": s.max_pair_distance(),
        "record_sha256": hashlib.sha256(s.to_bytes()).hexdigest(),
    }


def scan(client, b2s, dts, steps):
    """Runs the grid on the cluster; rows in grid order."""
    futures = [client.submit(run_point, b2, dt, steps, pure=False) for b2 in b2s for dt in dts]
    return client.gather(futures)


def table(rows):
    import pandas as pd

    frame = pd.DataFrame(rows, columns=COLUMNS)
    frame["fault_step"] = frame["fault_step"].astype("Int64")
    return frame


def write_csv(frame, path):
    """The table with every real in the programs' 15-digit number text."""
    out = frame.copy()
    for column in ("kinetic_measure", "max_pair_distance"):
        out[column] = [morvane1.number_text(v) for v in frame[column]]
    out.to_csv(path, index=False)


def write_heat_map(frame, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    b2s = list(dict.fromkeys(frame["B2"]))
    dts = list(dict.fromkeys(frame["dt"]))
    grid = np.full((len(b2s), len(dts)), np.nan)
    for row in frame.itertuples():
        if not row.fault:
            grid[b2s.index(row.B2), dts.index(row.dt)] = float(row.max_pair_distance)  # for the picture only
    fig, ax = plt.subplots(figsize=(1.2 * len(dts) + 2.5, 0.6 * len(b2s) + 2))
    image = ax.imshow(grid, origin="lower", aspect="auto", cmap="viridis")
    ax.set_xticks(range(len(dts)), dts)
    ax.set_yticks(range(len(b2s)), b2s)
    ax.set_xlabel("dt")
    ax.set_ylabel("B2")
    ax.set_title("largest pair distance (blank: fault)")
    fig.colorbar(image, ax=ax)
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    plt.close(fig)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--b2", nargs="+", default=["0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6"])
    parser.add_argument("--dt", nargs="+", default=["0.0005", "0.001", "0.002"])
    parser.add_argument("--steps", type=int, default=2000)
    parser.add_argument("--scheduler", help="address of a running scheduler (default: a LocalCluster here)")
    parser.add_argument("--workers", type=int, default=2, help="processes of the LocalCluster")
    parser.add_argument("--csv", default="scan.csv")
    parser.add_argument("--png", default="scan.png")
    parser.add_argument("--check-serial", action="store_true",
                        help="run the grid again in this process and compare the records byte for byte")
    args = parser.parse_args(argv)

    from dask.distributed import Client, LocalCluster

    cluster = None
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        began = time.perf_counter()
        rows = scan(client, args.b2, args.dt, args.steps)
        elapsed = time.perf_counter() - began
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    frame = table(rows)
    write_csv(frame, args.csv)
    write_heat_map(frame, args.png)
    print(f"{len(rows)} grid points, {args.steps} steps each, in {elapsed:.2f} s")
    if args.check_serial:
        serial = [run_point(b2, dt, args.steps) for b2 in args.b2 for dt in args.dt]
        same = [a["record_sha256"] == b["record_sha256"] and a["final_step"] == b["final_step"]
                for a, b in zip(rows, serial)]
        if not all(same):
            print("the cluster's results differ from the serial ones", file=sys.stderr)
            return 1
        print("equal to the serial results, bit for bit")
    return 0


if __name__ == "__main__":
    sys.exit(main())
