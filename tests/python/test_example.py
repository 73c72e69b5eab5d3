"""The scan example runs as the README says and prints one line per B2."""
import os
import subprocess
import sys

from sample_states import ROOT


def test_scan_b2_example():
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run([sys.executable, str(ROOT / "examples" / "scan_b2.py")], capture_output=True, text=True,
                          env=env, timeout=300)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].split()[0] == "B2"
    rows = dict(line.split(None, 1) for line in lines[1:])
    assert rows["0"] == "Floating point division by zero at step 1"
    distances = {b2: float(text) for b2, text in rows.items() if b2 != "0"}
    assert len(distances) == 8 and all(d > 0 for d in distances.values())
    assert len(set(distances.values())) > 1  # B2 acts on the taons
