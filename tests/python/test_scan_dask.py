"""The Dask scan example runs a small grid on a LocalCluster of two worker
processes; its table equals the same grid run here, bit for bit, and it
writes the CSV and the heat map."""
import csv
import importlib.util
import os
import subprocess
import sys

import pytest

import morvane1
from sample_states import ROOT

pytest.importorskip("distributed")
pytest.importorskip("pandas")
pytest.importorskip("matplotlib")

EXAMPLE = ROOT / "examples" / "scan_dask.py"


def load_example():
    loader_info = importlib.util.spec_from_file_location("scan_dask", EXAMPLE)
    module = importlib.util.module_from_spec(loader_info)
    loader_info.loader.exec_module(module)
    return module


def test_scan_on_a_local_cluster_of_two_workers(tmp_path):
    b2s, dts, steps = ["0", "0.3", "0.45"], ["0.001", "0.002"], 300
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    table, picture = tmp_path / "scan.csv", tmp_path / "scan.png"
    done = subprocess.run([sys.executable, str(EXAMPLE), "--workers", "2", "--steps", str(steps),
                           "--b2", *b2s, "--dt", *dts, "--csv", str(table), "--png", str(picture), "--check-serial"],
                          capture_output=True, text=True, env=env, timeout=600, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert "equal to the serial results, bit for bit" in done.stdout

    scan = load_example()
    with open(table, newline="") as f:
        rows = list(csv.DictReader(f))
    assert [(r["B2"], r["dt"]) for r in rows] == [(b, d) for b in b2s for d in dts]
    for row in rows:
        here = scan.run_point(row["B2"], row["dt"], steps)
        assert row["record_sha256"] == here["record_sha256"]
        assert int(row["final_step"]) == here["final_step"]
        assert row["max_pair_distance"] == morvane1.number_text(here["max_pair_distance"])
        assert row["kinetic_measure"] == morvane1.number_text(here["kinetic_measure"])
        if row["B2"] == "0":  # every step computes the shell terms of B2
            assert (row["fault"], row["fault_step"], row["final_step"]) == ("Floating point division by zero", "1", "0")
        else:
            assert (row["fault"], row["fault_step"], row["final_step"]) == ("", "", str(steps))
    assert picture.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
