"""The README's "Analysing a run" block runs as it stands: the scan gives a
DataFrame and a heat map, the recorded run an xarray Dataset and a plot."""
import os
import re
import subprocess
import sys

import pytest

from sample_states import ROOT

pytest.importorskip("xarray")
pytest.importorskip("pandas")
pytest.importorskip("matplotlib")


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
