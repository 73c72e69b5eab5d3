"""The README's "Analysing a run" block runs as it stands: the scan gives a
DataFrame and a heat map, the recorded run float64 and exact xarray
Datasets, a pandas table grouped by taon group, a netCDF file and a plot
over the elapsed time."""
import os
import re
import subprocess
import sys

import pytest

from sample_states import ROOT

pytest.importorskip("xarray")
pytest.importorskip("pandas")
pytest.importorskip("matplotlib")
pytest.importorskip("netCDF4")


def test_the_readme_analysis_runs(tmp_path):
    readme = (ROOT / "README.md").read_text()
    section = readme.split("\n## Analysing a run\n", 1)[1]
    code = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    script = tmp_path / "analysis.py"
    script.write_text(code)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path), MPLBACKEND="Agg")
    done = subprocess.run([sys.executable, str(script)], cwd=tmp_path, capture_output=True, text=True, env=env,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    for picture in ("scan.png", "largest.png"):
        assert (tmp_path / picture).read_bytes().startswith(b"\x89PNG")
    assert (tmp_path / "run.mrvh").stat().st_size > 0
    assert (tmp_path / "run.nc").read_bytes()[:4] == b"\x89HDF"  # netCDF-4
